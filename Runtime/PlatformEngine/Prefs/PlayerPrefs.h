#pragma once
// PlayerPrefs: the small persistent key-value store of scripts and of a few
// engine settings, kept in the host's standard user defaults (one flat
// domain shared with the host's own keys), so values survive restarts.
// Integers are stored as integers and strings as strings; the stored value's
// type is the only type tag. Before every access each '@' in the key becomes
// '_'. A value of another type, or an integer outside 32 bits, reads as the
// default. Storing writes the store to disk at once and answers whether
// that worked (a failure is logged; the value stays set for this process).
//
// Installed as the preference store (Runtime/Files/Prefs/Preferences.h), it
// also answers the engine's yes/no preferences ("yes" and "no" strings).
// Threading: main thread (the user defaults themselves are thread-safe).

#include <string>

class PlayerPrefs
{
public:
    static bool SetInt(const std::string& key, int value);
    static bool SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int defaultValue);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    // Asks the user defaults to write to disk now.
    static void Sync();
};

// Makes PlayerPrefs the store behind GetPrefString / GetPrefBool and their setters.
void InstallPlayerPrefsAsPreferenceStore();
