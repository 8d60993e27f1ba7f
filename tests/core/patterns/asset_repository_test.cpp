/*
 * Checks that a repository gives the records of one type found under one folder, loads them once,
 * and refuses a null path. The record types declared here are registered on first use and matched
 * against content files that lie beside this source. Each test passes the content directory in
 * through a helper, which guarantees that registration has happened before a repository loads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/argument_missing_error.h"
#include "core/patterns/asset_repository.h"
#include "platform/scene/record.h"
#include "platform/scene/type_registry.h"

namespace {

using Pelmora::Core::ArgumentMissingError;
using Pelmora::Core::AssetRepository::AssetRepository;

struct CoreTestItem : platform::Record {
    int Price = 0;
    static void Reflect(platform::TypeBuilder<CoreTestItem>& t) { t.Field("Price", &CoreTestItem::Price); }
};
struct CoreTestSpecialItem : CoreTestItem {
    // Naming the base brings in its fields, so Price is read for this type too.
    static void Reflect(platform::TypeBuilder<CoreTestSpecialItem>& t) { t.Base<CoreTestItem>(); }
};
struct CoreTestOther : platform::Record {};

std::string ContentDirectory()
{
    // The initializer of a local static runs once however many tests call this, so no type is
    // registered twice.
    static const bool registered = [] {
        platform::RegisterRecord<CoreTestItem>("CoreTestItem");
        platform::RegisterRecord<CoreTestSpecialItem>("CoreTestSpecialItem");
        platform::RegisterRecord<CoreTestOther>("CoreTestOther");
        return true;
    }();
    (void)registered;
    // The path is built from this source file's own path as the compiler saw it, so the tests need
    // the source tree at run time.
    return (std::filesystem::path(__FILE__).parent_path() / "asset_content").string();
}

TEST(AssetRepository, ItemsAreTheRecordsOfTheTypeUnderTheFolderLoadedOnce)
{
    AssetRepository<CoreTestItem> repository("items", ContentDirectory());
    const auto items = repository.Items();
    std::vector<std::string> ids;
    std::vector<int> prices;
    for (const CoreTestItem* item : items) {
        ids.push_back(item->Id());
        prices.push_back(item->Price);
    }
    // The nested cherry record shows that subfolders are searched, and the comparison also fixes
    // the order of the result.
    EXPECT_EQ(ids, (std::vector<std::string>{"items/apple", "items/banana", "items/deep/cherry"}))
        << "derived records count, other types and sibling folders do not";
    EXPECT_EQ(prices, (std::vector<int>{10, 20, 30}));

    const auto again = repository.Items();
    // The same address means the second call hands out the storage of the first, not an equal
    // copy.
    EXPECT_EQ(again.data(), items.data());
    EXPECT_TRUE(std::equal(again.begin(), again.end(), items.begin(), items.end()));
}

TEST(AssetRepository, FolderWithoutRecordsOfTheTypeGivesNone)
{
    AssetRepository<CoreTestOther> others("other", ContentDirectory());
    EXPECT_TRUE(others.Items().empty());
    AssetRepository<CoreTestItem> missing("no_such_folder", ContentDirectory());
    EXPECT_TRUE(missing.Items().empty());
}

TEST(AssetRepository, NullPathIsRefusedNamingResourcesPath)
{
    try {
        // The cast gives the null a character pointer type, so that the constructor taking a path
        // is the one chosen.
        AssetRepository<CoreTestItem> repository(static_cast<const char*>(nullptr));
        FAIL() << "a null path was accepted";
    } catch (const ArgumentMissingError& e) {
        EXPECT_EQ(e.ParameterName(), "resourcesPath");
    }
}

}  // namespace
