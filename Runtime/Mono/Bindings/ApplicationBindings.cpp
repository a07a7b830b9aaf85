// Bindings of KyvexEngine.Application: quitting, level loading, the data
// folders, version and identity texts, platform facts and the capture
// permission request. Main thread only.
#include <string>

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Downloads/WWW.h"
#include "Runtime/Assets/RuntimePlatform.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Scene/SceneManager.h"
#include "Runtime/Platform/Application/ApplicationInfo.h"
#include "Runtime/PlatformEngine/Authorization/UserAuthorizationRequest.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
// Shared by the getters that hold a std::string. The byte count is handed over with the pointer,
// so the length does not have to be found from a terminator.
ScriptingStringPtr NewString(const std::string& text)
{
    return ScriptingStringNewLength(text.data(), text.size());
}

// The host ends the player after the current frame.
void Application_Quit()
{
    // Only raises a flag and returns, so script code after the call goes on running. With no input
    // manager the request is dropped silently.
    if (InputManager* input = GetInputManagerPtr())
        input->quitRequested = true;
}

// The scene manager comes back as a reference and is used without a test, whereas the build
// settings, player settings and input manager are fetched as pointers and checked for null.
int Application_get_loadedLevel()
{
    return GetSceneManager().GetLoadedLevel();
}

ScriptingStringPtr Application_get_loadedLevelName()
{
    return NewString(GetSceneManager().GetLoadedLevelName());
}

// Null (with the scene message logged) for a level that is neither in the
// build settings nor in a loaded asset bundle.
ScriptingObjectPtr Application_LoadLevelAsync(ICallString name, int index, uint8_t additive, uint8_t mustCompleteNextFrame)
{
    // The manager hands back an untyped pointer, so the cast below holds only while LoadLevelAsync
    // really returns an AsyncOperation. The two byte flags count as true for any non-zero value.
    void* operation = GetSceneManager().LoadLevelAsync(name.ToUTF8(), index, additive != 0, mustCompleteNextFrame != 0);
    // Returning early gives the script a null reference; passing the null on would instead wrap it
    // in a handle, as RequestUserAuthorization does.
    if (operation == nullptr)
        return nullptr;
    return NewManagedAsyncOperation(static_cast<AsyncOperation*>(operation));
}

// Gives 0 while no build settings exist, so a script sees an empty level list and not an error.
int Application_get_levelCount()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings ? settings->GetLevelCount() : 0;
}

// The player always plays.
uint8_t Application_get_isPlaying()
{
    // Booleans leave these bindings as one byte, and true converts to 1.
    return true;
}

uint8_t Application_get_isEditor()
{
    return false;
}

// Derived from the same number that get_platform returns, so the two cannot disagree: codes 3 and
// 5 give 1, while 4, for example, gives 0. A new web platform code has to be added to this test by
// hand.
uint8_t Application_get_isWebPlayer()
{
    const int platform = GetRuntimePlatform();
    return platform == 3 || platform == 5;
}

int Application_get_platform()
{
    return GetRuntimePlatform();
}

// The byte is compared with 0 before it is passed on, so a value such as 2 also turns the setting
// on.
void Application_set_runInBackground(uint8_t value)
{
    SetRunInBackground(value != 0);
}

uint8_t Application_get_isHumanControllingUs()
{
    return IsHumanControllingUs();
}

// The path is put together again on every call: a contents path of /app/Contents would give
// /app/Contents/Data.
ScriptingStringPtr Application_get_dataPath()
{
    return NewString(AppendPathComponent(GetApplicationContentsPath(), "Data"));
}

ScriptingStringPtr Application_get_persistentDataPath()
{
    return NewString(GetPersistentDataPath());
}

// Reports the constant that the WWW code names as its engine version, so changing that constant
// also changes what scripts read here. It is the engine's version; get_version gives the
// application's own.
ScriptingStringPtr Application_get_kyvexVersion()
{
    return ScriptingStringNew(kWWWEngineVersion);
}

ScriptingStringPtr Application_get_version()
{
    return NewString(GetApplicationVersion());
}

ScriptingStringPtr Application_get_bundleIdentifier()
{
    return NewString(GetApplicationBundleIdentifier());
}

int Application_get_installMode()
{
    return GetApplicationInstallMode();
}

int Application_get_sandboxType()
{
    return GetApplicationSandboxType();
}

// Without player settings the script gets an empty string, not null. Both branches yield a
// std::string, and the temporary lives until NewString has built the script string from it.
ScriptingStringPtr Application_get_cloudProjectId()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return NewString(settings ? settings->cloudProjectId : std::string());
}

// Mode bits: 1 camera, 2 microphone. While a request is pending the host
// logs and gives no operation: the handle then holds none.
ScriptingObjectPtr Application_RequestUserAuthorization(int mode)
{
    // The result is wrapped without a null test, so the script receives a handle object even when
    // there is no operation behind it. Code that uses the handle has to allow for that.
    return NewManagedAsyncOperation(ApplicationRequestUserAuthorization(mode));
}
}

// Binds the functions above to their script names. Each text must match the script class and
// method exactly, and property accessors keep their get_ or set_ prefix, so renaming a script
// property means changing its text here too. runInBackground has only a setter in this list.
void RegisterApplicationBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Application::Quit", SCRIPTING_BINDING(Application_Quit));
    ScriptingAddInternalCall("KyvexEngine.Application::get_loadedLevel", SCRIPTING_BINDING(Application_get_loadedLevel));
    ScriptingAddInternalCall("KyvexEngine.Application::get_loadedLevelName",
                             SCRIPTING_BINDING(Application_get_loadedLevelName));
    ScriptingAddInternalCall("KyvexEngine.Application::LoadLevelAsync", SCRIPTING_BINDING(Application_LoadLevelAsync));
    ScriptingAddInternalCall("KyvexEngine.Application::get_levelCount", SCRIPTING_BINDING(Application_get_levelCount));
    ScriptingAddInternalCall("KyvexEngine.Application::get_isPlaying", SCRIPTING_BINDING(Application_get_isPlaying));
    ScriptingAddInternalCall("KyvexEngine.Application::get_isEditor", SCRIPTING_BINDING(Application_get_isEditor));
    ScriptingAddInternalCall("KyvexEngine.Application::get_isWebPlayer", SCRIPTING_BINDING(Application_get_isWebPlayer));
    ScriptingAddInternalCall("KyvexEngine.Application::get_platform", SCRIPTING_BINDING(Application_get_platform));
    ScriptingAddInternalCall("KyvexEngine.Application::set_runInBackground",
                             SCRIPTING_BINDING(Application_set_runInBackground));
    ScriptingAddInternalCall("KyvexEngine.Application::get_isHumanControllingUs",
                             SCRIPTING_BINDING(Application_get_isHumanControllingUs));
    ScriptingAddInternalCall("KyvexEngine.Application::get_dataPath", SCRIPTING_BINDING(Application_get_dataPath));
    ScriptingAddInternalCall("KyvexEngine.Application::get_persistentDataPath",
                             SCRIPTING_BINDING(Application_get_persistentDataPath));
    ScriptingAddInternalCall("KyvexEngine.Application::get_kyvexVersion", SCRIPTING_BINDING(Application_get_kyvexVersion));
    ScriptingAddInternalCall("KyvexEngine.Application::get_version", SCRIPTING_BINDING(Application_get_version));
    ScriptingAddInternalCall("KyvexEngine.Application::get_bundleIdentifier",
                             SCRIPTING_BINDING(Application_get_bundleIdentifier));
    ScriptingAddInternalCall("KyvexEngine.Application::get_installMode", SCRIPTING_BINDING(Application_get_installMode));
    ScriptingAddInternalCall("KyvexEngine.Application::get_sandboxType", SCRIPTING_BINDING(Application_get_sandboxType));
    ScriptingAddInternalCall("KyvexEngine.Application::get_cloudProjectId",
                             SCRIPTING_BINDING(Application_get_cloudProjectId));
    ScriptingAddInternalCall("KyvexEngine.Application::RequestUserAuthorization",
                             SCRIPTING_BINDING(Application_RequestUserAuthorization));
}
