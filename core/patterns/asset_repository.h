#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/argument_missing_error.h"
#include "core/patterns/asset_helper.h"

namespace Pelmora::Core::AssetRepository {

// The records of type T under one folder of the packaged resources, loaded on first read and kept.
template <class T>
class AssetRepository {
public:
    // Throws ArgumentMissingError("resourcesPath") for a null path. An empty `contentDirectory` reads the
    // running program's content.
    explicit AssetRepository(const char* resourcesPath, std::string contentDirectory = {})
        : _resourcesPath(resourcesPath ? resourcesPath : throw ArgumentMissingError("resourcesPath")),
          _contentDirectory(std::move(contentDirectory))
    {
    }
    explicit AssetRepository(std::string resourcesPath, std::string contentDirectory = {})
        : _resourcesPath(std::move(resourcesPath)), _contentDirectory(std::move(contentDirectory))
    {
    }

    std::span<const T* const> Items()
    {
        if (!IsInitialized())
            _items = _contentDirectory.empty()
                ? Utility::AssetHelper::GetAllInstancesFromResources<T>(_resourcesPath)
                : Utility::AssetHelper::GetAllInstancesFromResources<T>(_resourcesPath, _contentDirectory);
        return *_items;
    }

private:
    bool IsInitialized() const { return _items.has_value(); }

    std::optional<std::vector<const T*>> _items;
    const std::string _resourcesPath;
    const std::string _contentDirectory;
};

}  // namespace Pelmora::Core::AssetRepository
