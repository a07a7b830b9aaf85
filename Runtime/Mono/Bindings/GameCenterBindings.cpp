// Bindings of KyvexEngine.SocialPlatforms.GameCenter: GameCenterPlatform
// forwards to the host's Game Center layer, whose results come back through
// the platform class's static result wrappers (called here by name);
// GcLeaderboard keeps the address of its native leaderboard record in its
// first field. While the host has no Game Center kit, requests other than
// the login and the friends list are dropped, a leaderboard never loads and
// no local player image exists (null).
#include <cstdint>
#include <string>

#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Platform/Engine/GameCenter/GameCenter.h"

namespace
{
constexpr const char* kNamespace = "KyvexEngine.SocialPlatforms.GameCenter";

// Calls the platform class's static `wrapper` with 1 (success) or 0.
void CallResultWrapper(const char* wrapper, bool success)
{
    ScriptingClassPtr platform = ScriptingClassFromName(ScriptingGetEngineImage(), kNamespace, "GameCenterPlatform");
    ScriptingMethodPtr method = platform != nullptr ? ScriptingFindMethod(platform, wrapper, 1, 0) : nullptr;
    if (method == nullptr)
        return;
    ScriptingArguments arguments;
    arguments.AddInt(success ? 1 : 0);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingMethodInvoke(method, nullptr, arguments, &exception, 0);
    if (exception != nullptr)
        ScriptingLogException(exception, 0, "");
}

void InstallResultHandlers()
{
    GameCenterResultHandlers handlers;
    handlers.authenticated = [](bool success) { CallResultWrapper("AuthenticateCallbackWrapper", success); };
    handlers.friendsLoaded = [](bool success) { CallResultWrapper("TriggerFriendsCallbackWrapper", success); };
    SetGameCenterResultHandlers(handlers);
}

void GameCenter_Authenticate() { GetGameCenter().Authenticate(); }
uint8_t GameCenter_Authenticated() { return GetGameCenter().IsAuthenticated(); }
ScriptingStringPtr GameCenter_UserName() { return ScriptingStringNew(GetGameCenter().GetLocalPlayer().alias.c_str()); }
ScriptingStringPtr GameCenter_UserID() { return ScriptingStringNew(GetGameCenter().GetLocalPlayer().playerID.c_str()); }
uint8_t GameCenter_Underage() { return GetGameCenter().GetLocalPlayer().underage; }
ScriptingObjectPtr GameCenter_UserImage() { return nullptr; }
void GameCenter_LoadFriends() { GetGameCenter().LoadFriends(); }
void GameCenter_Drop() {}
void GameCenter_DropReportProgress(ScriptingStringPtr, double) {}
void GameCenter_DropReportScore(int64_t, ScriptingStringPtr) {}
void GameCenter_DropString(ScriptingStringPtr) {}
void GameCenter_DropUsers(ScriptingArrayPtr) {}
void GameCenter_DropFlag(uint8_t) {}
void GameCenter_DropSpecificLeaderboard(ScriptingStringPtr, int) {}

// The native side of a script leaderboard; it records its owner for the
// results a kit would deliver.
struct GameCenterLeaderboard
{
    ScriptingObjectPtr owner = nullptr;
    bool loading = false;
};

GameCenterLeaderboard*& LeaderboardField(ScriptingObjectPtr self)
{
    if (self == nullptr)
        ScriptingRaiseNullException("");
    return ManagedNativePointerField<GameCenterLeaderboard>(self);
}

// Each load replaces the record of an earlier one.
void StartLeaderboard(ScriptingObjectPtr self)
{
    GameCenterLeaderboard*& field = LeaderboardField(self);
    delete field;
    field = new GameCenterLeaderboard{self, false};
}

void Leaderboard_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr, int, int, int, int) { StartLeaderboard(self); }
void Leaderboard_LoadScoresWithUsers(ScriptingObjectPtr self, ScriptingStringPtr, int, ScriptingArrayPtr) { StartLeaderboard(self); }

uint8_t Leaderboard_Loading(ScriptingObjectPtr self)
{
    const GameCenterLeaderboard* record = LeaderboardField(self);
    return record != nullptr && record->loading;
}

// Also reached from the finaliser thread: only frees the record.
void Leaderboard_Dispose(ScriptingObjectPtr self)
{
    GameCenterLeaderboard*& field = LeaderboardField(self);
    delete field;
    field = nullptr;
}
} // namespace

void RegisterGameCenterBindings()
{
    InstallResultHandlers();
    const struct
    {
        const char* name;
        const void* function;
    } bindings[] = {
        {"GameCenterPlatform::Internal_Authenticate", SCRIPTING_BINDING(GameCenter_Authenticate)},
        {"GameCenterPlatform::Internal_Authenticated", SCRIPTING_BINDING(GameCenter_Authenticated)},
        {"GameCenterPlatform::Internal_UserName", SCRIPTING_BINDING(GameCenter_UserName)},
        {"GameCenterPlatform::Internal_UserID", SCRIPTING_BINDING(GameCenter_UserID)},
        {"GameCenterPlatform::Internal_Underage", SCRIPTING_BINDING(GameCenter_Underage)},
        {"GameCenterPlatform::Internal_UserImage", SCRIPTING_BINDING(GameCenter_UserImage)},
        {"GameCenterPlatform::Internal_LoadFriends", SCRIPTING_BINDING(GameCenter_LoadFriends)},
        {"GameCenterPlatform::Internal_LoadAchievementDescriptions", SCRIPTING_BINDING(GameCenter_Drop)},
        {"GameCenterPlatform::Internal_LoadAchievements", SCRIPTING_BINDING(GameCenter_Drop)},
        {"GameCenterPlatform::Internal_ReportProgress", SCRIPTING_BINDING(GameCenter_DropReportProgress)},
        {"GameCenterPlatform::Internal_ReportScore", SCRIPTING_BINDING(GameCenter_DropReportScore)},
        {"GameCenterPlatform::Internal_LoadScores", SCRIPTING_BINDING(GameCenter_DropString)},
        {"GameCenterPlatform::Internal_ShowAchievementsUI", SCRIPTING_BINDING(GameCenter_Drop)},
        {"GameCenterPlatform::Internal_ShowLeaderboardUI", SCRIPTING_BINDING(GameCenter_Drop)},
        {"GameCenterPlatform::Internal_LoadUsers", SCRIPTING_BINDING(GameCenter_DropUsers)},
        {"GameCenterPlatform::Internal_ResetAllAchievements", SCRIPTING_BINDING(GameCenter_Drop)},
        {"GameCenterPlatform::Internal_ShowDefaultAchievementBanner", SCRIPTING_BINDING(GameCenter_DropFlag)},
        {"GameCenterPlatform::Internal_ShowSpecificLeaderboardUI", SCRIPTING_BINDING(GameCenter_DropSpecificLeaderboard)},
        {"GcLeaderboard::Internal_LoadScores", SCRIPTING_BINDING(Leaderboard_LoadScores)},
        {"GcLeaderboard::Internal_LoadScoresWithUsers", SCRIPTING_BINDING(Leaderboard_LoadScoresWithUsers)},
        {"GcLeaderboard::Loading", SCRIPTING_BINDING(Leaderboard_Loading)},
        {"GcLeaderboard::Dispose", SCRIPTING_BINDING(Leaderboard_Dispose)},
    };
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string(kNamespace) + "." + binding.name).c_str(), binding.function);
}
