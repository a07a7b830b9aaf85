/*
 * Passes preference reads and writes to one process-wide store pointer; the yes/no functions go
 * through the text ones and so inherit their handling of a null store.
 */
#include "Runtime/Files/Prefs/Preferences.h"

namespace
{
    IPreferenceStore* g_Store = nullptr;
}

void SetPreferenceStore(IPreferenceStore* store)
{
    g_Store = store;
}

std::string GetPrefString(const std::string& name)
{
    return g_Store ? g_Store->GetString(name, std::string()) : std::string();
}

void SetPrefString(const std::string& name, const std::string& text)
{
    if (g_Store)
        g_Store->SetString(name, text);
}

bool GetPrefBool(const std::string& name, bool defaultValue)
{
    const std::string text = GetPrefString(name);
    if (text == "yes")
        return true;
    if (text == "no")
        return false;
    // An unset preference arrives as empty text and ends here too.
    return defaultValue;
}

void SetPrefBool(const std::string& name, bool value)
{
    SetPrefString(name, value ? "yes" : "no");
}
