/*
 * Checks the preference functions against a store kept in a map, installed through a global
 * pointer.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/Files/Prefs/Preferences.h"

namespace
{
    class MapStore : public IPreferenceStore
    {
    public:
        std::string GetString(const std::string& key, const std::string& defaultValue) override
        {
            auto it = values.find(key);
            return it == values.end() ? defaultValue : it->second;
        }
        void SetString(const std::string& key, const std::string& value) override { values[key] = value; }
        std::map<std::string, std::string> values;
    };

    TEST(Preferences, BooleansAreStoredAsYesAndNo)
    {
        MapStore store;
        SetPreferenceStore(&store);
        SetPrefBool("sound", true);
        EXPECT_EQ(store.values["sound"], "yes");
        EXPECT_TRUE(GetPrefBool("sound", false));
        SetPrefBool("sound", false);
        EXPECT_FALSE(GetPrefBool("sound", true));
        // Only the exact words yes and no are understood; anything else, even an empty string,
        // gives the caller's default.
        for (const char* other : {"", "YES", "true", "1"})
        {
            SetPrefString("odd", other);
            EXPECT_TRUE(GetPrefBool("odd", true)) << other;
            EXPECT_FALSE(GetPrefBool("odd", false)) << other;
        }
        EXPECT_EQ(GetPrefString("unset"), "");
        // The store is a local object, so the global pointer must be cleared before it goes out of
        // scope. Without a store, reads give an empty string and writes are dropped.
        SetPreferenceStore(nullptr);
        EXPECT_EQ(GetPrefString("sound"), "");
        SetPrefString("dropped", "x");
        EXPECT_EQ(store.values.count("dropped"), 0u);
    }
}
