#include "core/patterns/asset_helper.h"

#include <map>
#include <memory>

#include "platform/content/content_database.h"
#include "platform/base/log.h"

namespace Pelmora::Core::AssetRepository::Utility {
namespace {

// Records live as long as their database, and callers keep pointers to them for the process.
platform::ContentDatabase* DatabaseFor(const std::string& directory)
{
    static std::map<std::string, std::unique_ptr<platform::ContentDatabase>> opened;
    auto it = opened.find(directory);
    if (it == opened.end()) {
        auto database = std::make_unique<platform::ContentDatabase>(directory);
        platform::ContentErrors errors;
        database->Load(errors);
        for (const platform::ContentError& e : errors)
            platform::Log::Error(e.ToString());
        it = opened.emplace(directory, std::move(database)).first;
    }
    return it->second.get();
}

}  // namespace

std::vector<const platform::Record*> AssetHelper::RecordsUnder(std::string_view path, const std::string& contentDirectory)
{
    platform::ContentDatabase* database =
        contentDirectory.empty() ? platform::ContentDatabase::Current() : DatabaseFor(contentDirectory);
    if (!database) {
        platform::Log::Error("No content is loaded; no resources under '" + std::string(path) + "'");
        return {};
    }
    // A folder, not a name prefix: "items" must not take "items_old/...".
    std::string folder(path);
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty())
        folder += '/';
    return database->RecordsUnder(folder);
}

}  // namespace Pelmora::Core::AssetRepository::Utility
