#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/record.h"
#include "platform/scene/type_registry.h"

namespace Pelmora::Core::AssetRepository::Utility {

// The packaged resources of the library are the records of the content folder (content/records/...).
class AssetHelper {
public:
    // Every record of type T (or derived from it) under the records folder `path` ("items/balls"), in id
    // order, from the running program's content database. Empty when there is none.
    template <class T>
    static std::vector<const T*> GetAllInstancesFromResources(std::string_view path)
    {
        return Filter<T>(RecordsUnder(path, {}));
    }

    // The same from the content folder `contentDirectory`, loaded once per folder and kept for the process.
    template <class T>
    static std::vector<const T*> GetAllInstancesFromResources(std::string_view path, const std::string& contentDirectory)
    {
        return Filter<T>(RecordsUnder(path, contentDirectory));
    }

private:
    // An empty directory means the running program's database.
    static std::vector<const platform::Record*> RecordsUnder(std::string_view path, const std::string& contentDirectory);

    template <class T>
    static std::vector<const T*> Filter(const std::vector<const platform::Record*>& records)
    {
        std::vector<const T*> found;
        for (const platform::Record* r : records)
            if (r->Type().IsA(platform::TypeOf<T>()))
                found.push_back(static_cast<const T*>(r));
        return found;
    }
};

}  // namespace Pelmora::Core::AssetRepository::Utility
