// Bindings of KyvexEngine.PlayerPrefs over the host's preference store.
// The setters answer whether the store could write the value. Main thread.
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/PlatformEngine/Prefs/PlayerPrefs.h"

namespace
{
uint8_t PlayerPrefs_TrySetInt(ICallString key, int value)
{
    // The store's answer is returned to the script as a byte, so a failed write shows up as a
    // result and not as an exception raised here.
    return PlayerPrefs::SetInt(key.ToUTF8(), value);
}

uint8_t PlayerPrefs_TrySetSetString(ICallString key, ICallString value)
{
    return PlayerPrefs::SetString(key.ToUTF8(), value.ToUTF8());
}

int PlayerPrefs_GetInt(ICallString key, int defaultValue)
{
    return PlayerPrefs::GetInt(key.ToUTF8(), defaultValue);
}

ScriptingStringPtr PlayerPrefs_GetString(ICallString key, ICallString defaultValue)
{
    // The local owns the bytes until the script string has been built from them. The length is
    // passed explicitly, so a value of 3 bytes with a zero in the middle is handed over whole.
    const std::string value = PlayerPrefs::GetString(key.ToUTF8(), defaultValue.ToUTF8());
    return ScriptingStringNewLength(value.data(), value.size());
}
}

void RegisterPlayerPrefsBindings()
{
    ScriptingAddInternalCall("KyvexEngine.PlayerPrefs::TrySetInt", SCRIPTING_BINDING(PlayerPrefs_TrySetInt));
    // The doubled "Set" is part of the lookup key and must stay identical to the managed method's
    // name.
    ScriptingAddInternalCall("KyvexEngine.PlayerPrefs::TrySetSetString", SCRIPTING_BINDING(PlayerPrefs_TrySetSetString));
    ScriptingAddInternalCall("KyvexEngine.PlayerPrefs::GetInt", SCRIPTING_BINDING(PlayerPrefs_GetInt));
    ScriptingAddInternalCall("KyvexEngine.PlayerPrefs::GetString", SCRIPTING_BINDING(PlayerPrefs_GetString));
}
