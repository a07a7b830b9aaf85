// Bindings of KyvexEngine.SocialPlatforms.GameCenter: GameCenterPlatform and
// GcLeaderboard forward to the platform's Game Center layer (one entry per
// binding), and the layer's answers reach the scripts through the bridge
// installed here: a call by name on GameCenterPlatform, or on the
// GcLeaderboard that asked, with its record, array, texture, text or value.
// Leaderboards keep the address of their native half in their first field;
// the bridge holds a leaderboard (a strong handle) until its answer is in.
// Threading: main thread (the layer carries answers there before they reach
// the bridge); Dispose also from the finaliser thread.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/GameCenter/GameCenterCallbacks.h"
#include "Runtime/GameCenter/GameCenterOperations.h"
#include "Runtime/GameCenter/GameCenterRecords.h"
#include "Runtime/GameCenter/GameCenterTextures.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// Used twice, for finding classes in GameCenterClass and as the prefix of every name registered
// below, so the lookups and the bindings follow the same namespace.
constexpr const char* kNamespace = "KyvexEngine.SocialPlatforms.GameCenter";

// Looks the class up by its short name in the engine image on each call and keeps nothing. Deliver
// tests the result for null before it searches for a method; RecordArray hands it straight to the
// array allocation.
ScriptingClassPtr GameCenterClass(const char* name)
{
    return ScriptingClassFromName(ScriptingGetEngineImage(), kNamespace, name);
}

// The result wrappers that take a bool; the layer passes 0 or 1.
bool TakesBoolean(const char* method)
{
    // Compares the text, not the pointers, so the layer may pass its own copy of a name. A
    // receiver that takes a bool must be listed here, because Deliver sends the value of an
    // unlisted method as an int.
    for (const char* name : {"ProgressCallbackWrapper", "ScoreCallbackWrapper", "LeaderboardCallbackWrapper",
                             "TriggerResetAchievementCallback"})
        if (std::strcmp(method, name) == 0)
            return true;
    return false;
}

// Keeps a missing text apart from an empty one: null stays a null reference, "" becomes a string
// object. The record makers receive this function as their converter, so the same rule holds for
// the text they convert with it.
ScriptingStringPtr MakeString(const char* utf8) { return utf8 != nullptr ? ScriptingStringNew(utf8) : nullptr; }

// Makes the texture and returns its script wrapper. If no texture comes back the script receives
// null, and the call that carries the image still goes ahead.
ScriptingObjectPtr ImageObject(const GameCenterImage& image)
{
    Texture2D* texture = CreateGameCenterTexture(image);
    return texture != nullptr ? ScriptingWrapperFor(texture) : nullptr;
}

// Builds a script array of structs, in the order of the items. Record is the native layout of the
// managed struct named by recordClass; nothing here checks that the two agree, so change them
// together. No items give an array of length 0, not a null reference, so a receiver can loop
// without a test.
template<class Record, class Item, class Make>
ScriptingArrayPtr RecordArray(const char* recordClass, const std::vector<Item>& items, Make make)
{
    // The elements are structs stored inline, so the element size is that of the record and not of
    // a reference.
    ScriptingArrayPtr array = ScriptingArrayNew(GameCenterClass(recordClass), sizeof(Record), int(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        ScriptingArrayElement<Record>(array, i) = make(items[i], MakeString);
    return array;
}

// The argument records live here until the call is made.
struct CallArguments
{
    // Collects the arguments in the order in which they are added, which has to be the order of
    // the receiver's parameters.
    ScriptingArguments arguments;
    GcUserProfileData user{};
    GcAchievementDescriptionData description{};
    GcScoreData score{};
    // Holds a uint32_t payload in the signed form that AddInt is given.
    int32_t boxed = 0;

    // Adds one argument for whichever alternative the payload holds. The empty alternative matches
    // no branch and adds nothing, which is why Deliver counts it as no argument. A new payload
    // type needs a branch here: without one, Deliver would look for a method with one more
    // parameter than the arguments it supplies.
    void AddObjectArgument(const GameCenterPayload& object)
    {
        if (const auto* value = std::get_if<GameCenterUser>(&object))
        {
            // The record is stored in the member first because AddStruct takes its address; a
            // local of this branch would be gone before the invocation.
            user = MakeUserProfileData(value->player, ImageObject(value->image), MakeString);
            arguments.AddStruct(&user);
        }
        else if (const auto* value = std::get_if<gamekit::AchievementDescription>(&object))
        {
            // Filled in the member for the same reason as the user record.
            description = MakeAchievementDescriptionData(*value, MakeString);
            arguments.AddStruct(&description);
        }
        else if (const auto* value = std::get_if<std::vector<gamekit::Achievement>>(&object))
            arguments.AddArray(RecordArray<GcAchievementData>("GcAchievementData", *value, MakeAchievementData));
        else if (const auto* value = std::get_if<std::vector<gamekit::Score>>(&object))
            arguments.AddArray(RecordArray<GcScoreData>("GcScoreData", *value, MakeScoreData));
        else if (const auto* value = std::get_if<gamekit::Score>(&object))
        {
            // A single score travels as a struct, while a vector of scores, handled above, travels
            // as an array even when it holds one item.
            score = MakeScoreData(*value, MakeString);
            arguments.AddStruct(&score);
        }
        else if (const auto* value = std::get_if<GameCenterImage>(&object))
            arguments.AddObject(ImageObject(*value));
        else if (const auto* value = std::get_if<gamekit::Text>(&object))
            arguments.AddObject(value->has_value() ? ScriptingStringNew(value->value().c_str()) : nullptr);
        else if (const auto* value = std::get_if<uint32_t>(&object))
        {
            // Keeps the bits and changes the sign: 5 stays 5, 0xFFFFFFFF arrives as -1.
            boxed = int32_t(*value);
            arguments.AddInt(boxed);
        }
    }
};

// Turns one answer into one script call: find the target, find the method by name and argument
// count, pack the arguments, invoke. It only reads the owner handle and never frees it; that is
// left to releaseOwner, so the layer can deliver and release as separate steps.
void Deliver(const GameCenterCall& call)
{
    // Owner 0 marks an answer for the platform class, which is called without a target object. Any
    // other value is a handle made by one of the leaderboard loads.
    ScriptingObjectPtr target = call.owner != 0 ? ScriptingGCHandleGetTarget(call.owner) : nullptr;
    if (call.owner != 0 && target == nullptr)
        return;  // the leaderboard is gone
    // With an owner the class is taken from the object itself, otherwise it is looked up by name.
    ScriptingClassPtr klass = target != nullptr ? ScriptingObjectGetClass(target) : GameCenterClass("GameCenterPlatform");
    const bool hasObject = !std::holds_alternative<std::monostate>(call.object);
    // The count is part of the method lookup. An answer with a record and a value looks for two
    // parameters, one with neither looks for none, so the receiver's parameter list has to match
    // what the layer fills in.
    const int argumentCount = (hasObject ? 1 : 0) + (call.hasValue ? 1 : 0);
    // A class that was not found ends in the same error as a missing method, instead of a search
    // on null.
    ScriptingMethodPtr method = klass != nullptr ? ScriptingFindMethod(klass, call.method, argumentCount, 0) : nullptr;
    if (method == nullptr)
    {
        ErrorString(std::string("Game Center answer has no receiver: ") + call.method);
        return;
    }
    // Has to stay in scope until the invocation below, since the struct arguments point into it.
    CallArguments arguments;
    // The object goes in before the value, so a receiver that takes both declares the object
    // first.
    if (hasObject)
        arguments.AddObjectArgument(call.object);
    if (call.hasValue)
    {
        // The method name decides the type, because call.value is a number in either case: 1
        // becomes true for ScoreCallbackWrapper and stays 1 for a method that is not listed.
        if (TakesBoolean(call.method))
            arguments.arguments.AddBoolean(call.value != 0);
        else
            arguments.arguments.AddInt(call.value);
    }
    // An exception thrown by the script is caught here and logged, so it does not travel back into
    // the layer that delivered the answer.
    ScriptingExceptionPtr exception = nullptr;
    ScriptingMethodInvoke(method, target, arguments.arguments, &exception, 0);
    if (exception != nullptr)
        ScriptingLogException(exception, 0, "");
}

// Gives the layer a number for the texture instead of a pointer, with 0 for no texture. The same
// number goes to releaseImage when the image is to be destroyed.
uint32_t CreateImage(const GameCenterImage& image)
{
    Texture2D* texture = CreateGameCenterTexture(image);
    return texture != nullptr ? uint32_t(texture->GetInstanceID()) : 0;
}

// Hands the layer the four functions through which it reaches the scripts. They keep no state of
// their own, so an answer needs nothing but its GameCenterCall.
void InstallBridge()
{
    GameCenterScriptBridge bridge;
    bridge.deliver = Deliver;
    // Frees the handle that a leaderboard load created. Until this runs the handle keeps the
    // leaderboard object alive.
    bridge.releaseOwner = [](uint32_t owner) { ScriptingGCHandleFree(owner); };
    bridge.createImage = CreateImage;
    // Casts back to the signed instance ID, undoing the cast in CreateImage.
    bridge.releaseImage = [](uint32_t image) { DestroyObjectByInstanceID(int(image)); };
    SetGameCenterScriptBridge(bridge);
}

// Copies the script strings into native UTF-8 strings in the same order, so the layer can keep the
// list without holding on to the managed array. The elements are cast without a check, so the
// array has to be a string array.
std::vector<std::string> Strings(ScriptingArrayPtr array)
{
    std::vector<std::string> strings;
    for (uint32_t i = 0; i < ScriptingArrayLength(array); ++i)
        strings.push_back(ScriptingStringToUTF8(static_cast<ScriptingStringPtr>(ScriptingArrayGetObject(array, i))));
    return strings;
}

void Platform_Authenticate() { GameCenterAuthenticate(); }
// Booleans cross the binding as one byte, here and in the other bindings that return or take one.
uint8_t Platform_Authenticated() { return GameCenterAuthenticated(); }
ScriptingStringPtr Platform_UserName() { return ScriptingStringNew(GameCenterUserName().c_str()); }
ScriptingStringPtr Platform_UserID() { return ScriptingStringNew(GameCenterUserID().c_str()); }
uint8_t Platform_Underage() { return GameCenterUnderage(); }
// The layer holds the image as an unsigned number; the cast restores the signed instance ID before
// the wrapper is looked up.
ScriptingObjectPtr Platform_UserImage() { return ScriptingWrapperForInstanceID(int(GameCenterUserImage())); }
void Platform_LoadFriends() { GameCenterLoadFriends(); }
void Platform_LoadAchievementDescriptions() { GameCenterLoadAchievementDescriptions(); }
void Platform_LoadAchievements() { GameCenterLoadAchievements(); }
// The progress is passed on as it comes, with no range check at this level.
void Platform_ReportProgress(ScriptingStringPtr id, double progress)
{
    GameCenterReportProgress(ScriptingStringToUTF8(id), progress);
}
// The score stays 64 bits wide all the way through, unlike the int values that Deliver sends back.
void Platform_ReportScore(int64_t score, ScriptingStringPtr category)
{
    GameCenterReportScore(score, ScriptingStringToUTF8(category));
}
void Platform_LoadScores(ScriptingStringPtr category) { GameCenterLoadScores(ScriptingStringToUTF8(category)); }
void Platform_ShowAchievementsUI() { GameCenterShowAchievementsUI(); }
void Platform_ShowLeaderboardUI() { GameCenterShowLeaderboardUI(); }
// The IDs are copied out of the managed array before the layer is called.
void Platform_LoadUsers(ScriptingArrayPtr userIDs) { GameCenterLoadUsers(Strings(userIDs)); }
void Platform_ResetAllAchievements() { GameCenterResetAllAchievements(); }
// Any byte other than 0 counts as true.
void Platform_ShowDefaultAchievementBanner(uint8_t show) { GameCenterShowDefaultAchievementBanner(show != 0); }
void Platform_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboard, int timeScope)
{
    GameCenterShowSpecificLeaderboardUI(ScriptingStringToUTF8(leaderboard), timeScope);
}

// Returns the field itself and not a copy of the pointer, so a callee that takes it by reference
// can also change it. A null receiver raises the script exception first; the line after it relies
// on that call not returning.
GcLeaderboardNative*& LeaderboardField(ScriptingObjectPtr self)
{
    if (self == nullptr)
        ScriptingRaiseNullException("%s", "");
    return ManagedNativePointerField<GcLeaderboardNative>(self);
}

// Starts a load for one leaderboard. The new handle identifies the object: the layer puts it into
// the owner of its answer, where Deliver turns it back into the target.
void Leaderboard_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr category, int from, int count, int playerScope,
                            int timeScope)
{
    GcLeaderboardLoadScores(LeaderboardField(self), ScriptingGCHandleNew(self), ScriptingStringToUTF8(category), from,
                            count, playerScope, timeScope);
}

// Same handle protocol as Leaderboard_LoadScores, but the scores are chosen by a list of user IDs
// instead of a range and a player scope.
void Leaderboard_LoadScoresWithUsers(ScriptingObjectPtr self, ScriptingStringPtr category, int timeScope,
                                     ScriptingArrayPtr userIDs)
{
    GcLeaderboardLoadScoresWithUsers(LeaderboardField(self), ScriptingGCHandleNew(self),
                                     ScriptingStringToUTF8(category), timeScope, Strings(userIDs));
}

uint8_t Leaderboard_Loading(ScriptingObjectPtr self) { return GcLeaderboardLoading(LeaderboardField(self)); }
// Creates no handle, unlike the two loads; it only passes the field on to the layer.
void Leaderboard_Dispose(ScriptingObjectPtr self) { GcLeaderboardDispose(LeaderboardField(self)); }
} // namespace

// The bridge goes in before any function is registered, so a request from a script finds the way
// back for its answer already in place.
void RegisterGameCenterBindings()
{
    InstallBridge();
    const struct
    {
        // Class and method only; the namespace is added in the loop below.
        const char* name;
        // A plain address carries no signature, so the parameters of a binding have to be kept in
        // step with the script declaration by hand.
        const void* function;
    } bindings[] = {
        {"GameCenterPlatform::Internal_Authenticate", SCRIPTING_BINDING(Platform_Authenticate)},
        {"GameCenterPlatform::Internal_Authenticated", SCRIPTING_BINDING(Platform_Authenticated)},
        {"GameCenterPlatform::Internal_UserName", SCRIPTING_BINDING(Platform_UserName)},
        {"GameCenterPlatform::Internal_UserID", SCRIPTING_BINDING(Platform_UserID)},
        {"GameCenterPlatform::Internal_Underage", SCRIPTING_BINDING(Platform_Underage)},
        {"GameCenterPlatform::Internal_UserImage", SCRIPTING_BINDING(Platform_UserImage)},
        {"GameCenterPlatform::Internal_LoadFriends", SCRIPTING_BINDING(Platform_LoadFriends)},
        {"GameCenterPlatform::Internal_LoadAchievementDescriptions", SCRIPTING_BINDING(Platform_LoadAchievementDescriptions)},
        {"GameCenterPlatform::Internal_LoadAchievements", SCRIPTING_BINDING(Platform_LoadAchievements)},
        {"GameCenterPlatform::Internal_ReportProgress", SCRIPTING_BINDING(Platform_ReportProgress)},
        {"GameCenterPlatform::Internal_ReportScore", SCRIPTING_BINDING(Platform_ReportScore)},
        {"GameCenterPlatform::Internal_LoadScores", SCRIPTING_BINDING(Platform_LoadScores)},
        {"GameCenterPlatform::Internal_ShowAchievementsUI", SCRIPTING_BINDING(Platform_ShowAchievementsUI)},
        {"GameCenterPlatform::Internal_ShowLeaderboardUI", SCRIPTING_BINDING(Platform_ShowLeaderboardUI)},
        {"GameCenterPlatform::Internal_LoadUsers", SCRIPTING_BINDING(Platform_LoadUsers)},
        {"GameCenterPlatform::Internal_ResetAllAchievements", SCRIPTING_BINDING(Platform_ResetAllAchievements)},
        {"GameCenterPlatform::Internal_ShowDefaultAchievementBanner", SCRIPTING_BINDING(Platform_ShowDefaultAchievementBanner)},
        {"GameCenterPlatform::Internal_ShowSpecificLeaderboardUI", SCRIPTING_BINDING(Platform_ShowSpecificLeaderboardUI)},
        {"GcLeaderboard::Internal_LoadScores", SCRIPTING_BINDING(Leaderboard_LoadScores)},
        {"GcLeaderboard::Internal_LoadScoresWithUsers", SCRIPTING_BINDING(Leaderboard_LoadScoresWithUsers)},
        {"GcLeaderboard::Loading", SCRIPTING_BINDING(Leaderboard_Loading)},
        {"GcLeaderboard::Dispose", SCRIPTING_BINDING(Leaderboard_Dispose)},
    };
    // Builds the full name, for example
    // KyvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading.
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string(kNamespace) + "." + binding.name).c_str(), binding.function);
}
