#pragma once
// Yes/no and text preferences by name. The texts live in the host's user
// defaults, which sit above this layer: the host installs its store at
// start-up. Without a store every preference reads as unset and writes are
// dropped.
//
// Threading: install the store on the main thread before preferences are
// used; the store decides what else is safe.

#include <string>

class IPreferenceStore
{
public:
    virtual ~IPreferenceStore() = default;
    // The text stored under the key, else `defaultValue`.
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
};

// Not owned; null removes the store.
void SetPreferenceStore(IPreferenceStore* store);

// Empty when unset.
std::string GetPrefString(const std::string& name);
void SetPrefString(const std::string& name, const std::string& text);
// "yes" is true, "no" is false, anything else the default.
bool GetPrefBool(const std::string& name, bool defaultValue);
void SetPrefBool(const std::string& name, bool value);
