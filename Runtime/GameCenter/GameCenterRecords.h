#pragma once
// The records Game Center answers are handed to the scripts in, by value.
// The managed side (KyvexEngine.SocialPlatforms.GameCenter) declares the
// same sequential layout; the offsets below are part of that contract.
// Texts are managed strings made by the caller's `makeString`; a nil text
// stays null. Filled on the main thread.
#include <cstddef>
#include <cstdint>

#include "Kits/GameKit/GameKitTypes.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

using GameCenterStringMaker = ScriptingStringPtr (*)(const char* utf8);

struct GcUserProfileData
{
    ScriptingStringPtr userName;  // the player's alias
    ScriptingStringPtr userID;
    int32_t isFriend;
    ScriptingObjectPtr image;  // a texture or null
};

struct GcAchievementDescriptionData
{
    ScriptingStringPtr identifier;
    ScriptingStringPtr title;
    ScriptingObjectPtr image;  // always null: images arrive separately
    ScriptingStringPtr achievedDescription;
    ScriptingStringPtr unachievedDescription;
    int32_t hidden;
    int32_t points;
};

struct GcAchievementData
{
    ScriptingStringPtr identifier;
    double percentCompleted;  // 0-100
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;  // whole seconds since 1970
};

struct GcScoreData
{
    ScriptingStringPtr category;
    int32_t valueLow;   // value, low 32 bits
    int32_t valueHigh;  // value, high 32 bits
    int32_t date;       // whole seconds since 1970
    ScriptingStringPtr formattedValue;
    ScriptingStringPtr playerID;
    int32_t rank;
};

static_assert(sizeof(GcUserProfileData) == 32 && offsetof(GcUserProfileData, userID) == 8 &&
              offsetof(GcUserProfileData, isFriend) == 16 && offsetof(GcUserProfileData, image) == 24);
static_assert(sizeof(GcAchievementDescriptionData) == 48 && offsetof(GcAchievementDescriptionData, title) == 8 &&
              offsetof(GcAchievementDescriptionData, image) == 16 &&
              offsetof(GcAchievementDescriptionData, achievedDescription) == 24 &&
              offsetof(GcAchievementDescriptionData, unachievedDescription) == 32 &&
              offsetof(GcAchievementDescriptionData, hidden) == 40 && offsetof(GcAchievementDescriptionData, points) == 44);
static_assert(sizeof(GcAchievementData) == 32 && offsetof(GcAchievementData, percentCompleted) == 8 &&
              offsetof(GcAchievementData, completed) == 16 && offsetof(GcAchievementData, hidden) == 20 &&
              offsetof(GcAchievementData, lastReportedDate) == 24);
static_assert(sizeof(GcScoreData) == 48 && offsetof(GcScoreData, valueLow) == 8 && offsetof(GcScoreData, valueHigh) == 12 &&
              offsetof(GcScoreData, date) == 16 && offsetof(GcScoreData, formattedValue) == 24 &&
              offsetof(GcScoreData, playerID) == 32 && offsetof(GcScoreData, rank) == 40);

// `image` is the texture the caller made for the player, or null.
GcUserProfileData MakeUserProfileData(const gamekit::Player& player, ScriptingObjectPtr image, GameCenterStringMaker makeString);
GcAchievementDescriptionData MakeAchievementDescriptionData(const gamekit::AchievementDescription& description,
                                                            GameCenterStringMaker makeString);
GcAchievementData MakeAchievementData(const gamekit::Achievement& achievement, GameCenterStringMaker makeString);
GcScoreData MakeScoreData(const gamekit::Score& score, GameCenterStringMaker makeString);
