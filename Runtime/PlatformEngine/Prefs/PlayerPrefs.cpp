/*
 * Reads and writes the shared user defaults under a rewritten key. Writers set the value and
 * synchronize at once, while readers check the stored type before converting and fall back to the
 * caller's default. A small adapter passes the engine's string preferences to the same functions.
 */
#include "Runtime/PlatformEngine/Prefs/PlayerPrefs.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Kits/HostOS/Storage/UserDefaults.h"
#include "Runtime/Files/Prefs/Preferences.h"

namespace
{
// Type codes of the platform's integer numbers.
const char kIntegerTypeCodes[] = "cCiIsSlLqQ";

// Works on its own copy of the key. The mapping is not reversible: "a@b" and "a_b" name the same
// entry, so the later write wins.
std::string PlatformKey(std::string key)
{
    std::replace(key.begin(), key.end(), '@', '_');
    return key;
}

class PlayerPrefsStore : public IPreferenceStore
{
public:
    std::string GetString(const std::string& key, const std::string& defaultValue) override
    {
        return PlayerPrefs::GetString(key, defaultValue);
    }
    void SetString(const std::string& key, const std::string& value) override { PlayerPrefs::SetString(key, value); }
};
}

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    hostos::UserDefaults& defaults = hostos::UserDefaults::standard();
    defaults.setInteger(PlatformKey(key), value, 'i');
    return defaults.synchronize();
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    hostos::UserDefaults& defaults = hostos::UserDefaults::standard();
    defaults.setString(PlatformKey(key), value);
    return defaults.synchronize();
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    const auto value = hostos::UserDefaults::standard().valueForKey(PlatformKey(key));
    // The separate test for '\0' is needed because strchr also finds the terminator of the code
    // list, which would let an empty type code pass as an integer.
    if (!value || !value->isInteger() || std::strchr(kIntegerTypeCodes, value->typeCode) == nullptr ||
        value->typeCode == '\0')
        return defaultValue;
    // A number that does not fit 32 bits is not this integer preference: no truncation.
    const int64_t stored = std::get<int64_t>(value->value);
    // Compared in 64 bits before the cast: a stored 2147483648 gives the default, while 2147483647
    // is still returned.
    if (stored < std::numeric_limits<int>::min() || stored > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(stored);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    const auto value = hostos::UserDefaults::standard().valueForKey(PlatformKey(key));
    if (!value || !value->isString())
        return defaultValue;
    return std::get<std::string>(value->value);
}

void PlayerPrefs::Sync()
{
    hostos::UserDefaults::standard().synchronize();
}

void InstallPlayerPrefsAsPreferenceStore()
{
    // Static because the preference layer is given a pointer that must outlive this call; repeated
    // calls install the same object.
    static PlayerPrefsStore store;
    SetPreferenceStore(&store);
}
