/*
 * Checks a settings store kept in a database file: typed reads and their defaults, unusual key
 * text, exact values and replacement. Each test writes through one store inside an inner scope, so
 * that store is destroyed before another opens the same path, and what the later one reads must
 * have come from the file. The fixture gives each test its own scratch directory, and two helpers
 * turn a variant into a typed read or a readable failure message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/store/SqliteSettingsStore.h"

namespace heist {
namespace {

using Stored = SettingsStore::Stored;

/// Reads `key` with the getter that matches the default's type.
Stored readAs(SettingsStore& store, const std::string& key, const Stored& def) {
    if (const int* i = std::get_if<int>(&def)) return store.getInt(key, *i);
    if (const float* f = std::get_if<float>(&def)) return store.getFloat(key, *f);
    // Neither an int nor a float is held here, so this finds a string. std::get would throw if
    // Stored held some further type.
    return store.getString(key, std::get<std::string>(def));
}

std::string describe(const Stored& v) {
    if (const int* i = std::get_if<int>(&v)) return "int " + std::to_string(*i);
    if (const float* f = std::get_if<float>(&v)) return "float " + std::to_string(*f);
    return "string '" + std::get<std::string>(v) + "'";
}

class SqliteSettingsStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SqliteSettingsStore> open() { return SqliteSettingsStore::open(path_); }

    test::TempDir dir_;
    // Must stay below dir_: members are initialised in declaration order, and this initialiser
    // needs the directory to exist.
    std::string path_ = dir_.file("settings.db");
};

TEST_F(SqliteSettingsStoreTest, MissingKeysAndOtherTypesReadAsTheDefault) {
    struct Case {
        std::string key;
        Stored def;
        Stored expected;
    };
    // A read succeeds only if key and type both match. "lives" holds int 42, so default 7 gives
    // 42, while default 1.5f comes back unchanged: the int is not converted.
    const std::vector<Case> cases = {
        {"lives", 7, 42},
        {"lives", 1.5f, 1.5f},
        {"lives", std::string("d"), std::string("d")},
        {"volume", 0.25f, 2.5f},
        {"volume", 7, 7},
        {"volume", std::string("d"), std::string("d")},
        {"name", std::string("d"), std::string("crew")},
        {"name", 7, 7},
        {"name", 0.5f, 0.5f},
        {"empty", std::string("d"), std::string()},  // an empty string is a value, not a miss
        {"missing", 7, 7},
        {"missing", -1.f, -1.f},
        {"missing", std::string("d"), std::string("d")},
        {"Lives", 7, 7},  // keys are case-sensitive
    };
    const auto check = [&](SettingsStore& store, const char* when) {
        for (const auto& c : cases) {
            EXPECT_EQ(readAs(store, c.key, c.def), c.expected)
                << "key '" << c.key << "' read with default " << describe(c.def) << " " << when;
        }
        // hasKey tells a stored empty string from a missing key, which getString with an empty
        // default could not.
        EXPECT_TRUE(store.hasKey("empty"));
        EXPECT_FALSE(store.hasKey("missing"));
    };
    {
        auto store = open();
        store->setInt("lives", 42);
        store->setFloat("volume", 2.5f);
        store->setString("name", "crew");
        store->setString("empty", "");
        check(*store, "after writing");
    }
    // The temporary store lives until the end of this full expression, so the reference stays
    // valid throughout check.
    check(*open(), "after reopening");
}

TEST_F(SqliteSettingsStoreTest, ArbitraryKeysAreStoredVerbatimAndListedInOrder) {
    // Quotes, SQL fragments and "?1" would alter a statement if keys were pasted into its text.
    // The last key gives its length, 3 + 1 + 6 = 10 bytes, because a plain literal would stop at
    // the NUL.
    const std::vector<std::string> keys = {
        "",
        " ",
        "two words",
        " padded ",
        "it's",
        "\"double\"",
        "'); DROP TABLE settings; --",
        "?1",
        "%s %n",
        "ключ",
        "🔑 key",
        "tab\tand\nnewline",
        std::string("nul\0inside", 10),
    };
    {
        auto store = open();
        for (size_t i = 0; i < keys.size(); ++i) store->setString(keys[i], "value of " + keys[i]);
    }
    auto store = open();
    std::vector<std::string> expectedOrder = keys;
    // std::string compares bytes as unsigned values, so list() must return byte order: the empty
    // key first and the UTF-8 keys after the ASCII ones.
    std::sort(expectedOrder.begin(), expectedOrder.end());
    const auto entries = store->list();
    // An ASSERT, because with extra entries the loop below would index past the end of
    // expectedOrder.
    ASSERT_EQ(entries.size(), keys.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].key, expectedOrder[i]);
        EXPECT_EQ(entries[i].value, Stored("value of " + expectedOrder[i]));
    }
    for (const auto& key : keys)
        EXPECT_EQ(store->getString(key, "?"), "value of " + key) << "key '" << key << "'";
}

TEST_F(SqliteSettingsStoreTest, ValuesSurviveReopenExactly) {
    const std::string big(200 * 1024, 'x');
    const std::vector<std::pair<std::string, Stored>> values = {
        {"int.min", INT_MIN},
        {"int.max", INT_MAX},
        {"int.zero", 0},
        {"float.tenth", 0.1f},
        {"float.max", FLT_MAX},
        {"float.tiny", FLT_TRUE_MIN},
        {"float.negzero", -0.f},
        {"float.inf", INFINITY},
        {"float.neginf", -INFINITY},
        {"string.empty", std::string()},
        {"string.quotes", std::string("'; DELETE FROM settings; --")},
        {"string.nul", std::string("a\0b", 3)},
        {"string.big", big},
    };
    {
        auto store = open();
        ASSERT_TRUE(store->writable());
        for (const auto& [k, v] : values) EXPECT_TRUE(store->put(k, v)) << k;
        // NaN is kept out of the table because it never equals itself, so the equality loop would
        // fail even on a perfect round trip.
        store->setFloat("float.nan", NAN);
    }
    auto store = open();
    for (const auto& [k, v] : values) EXPECT_EQ(store->find(k), v) << k;
    // -0.f equals 0.f, so the loop above cannot notice a lost sign. The positive default makes a
    // missing key fail here too.
    EXPECT_TRUE(std::signbit(store->getFloat("float.negzero", 1.f)));
    EXPECT_TRUE(std::isnan(store->getFloat("float.nan", 1.f)));
}

TEST_F(SqliteSettingsStoreTest, LaterWritesReplaceValueAndType) {
    {
        auto store = open();
        store->setInt("difficulty", 1);
        store->setInt("difficulty", 3);
        store->setInt("mode", 2);
        store->setString("mode", "hard");
    }
    auto store = open();
    EXPECT_EQ(store->getInt("difficulty"), 3);
    EXPECT_EQ(store->getString("mode"), "hard");
    // The string replaced the int, so an int read of "mode" misses. Four writes to two keys must
    // leave two entries.
    EXPECT_EQ(store->getInt("mode", -1), -1);
    EXPECT_EQ(store->list().size(), 2u);
}

TEST_F(SqliteSettingsStoreTest, CreatesTheDataDirectory) {
    const std::string nested = dir_.file("a/b/settings.db");
    // Starts capturing before the first open, so creating "a" and "a/b", which a fresh scratch
    // directory lacks, must log nothing either.
    LogCapture log;
    {
        auto store = SqliteSettingsStore::open(nested);
        EXPECT_TRUE(store->writable());
        store->setInt("x", 5);
    }
    EXPECT_EQ(SqliteSettingsStore::open(nested)->getInt("x"), 5);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace heist
