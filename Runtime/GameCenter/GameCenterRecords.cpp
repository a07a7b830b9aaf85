/*
 * Copies the kit's records into the plain structures meant for the scripts. Strings are made by
 * the makeString function the caller passes in, flags become 0 or 1, and an absent optional text
 * becomes a null string.
 */
#include "Runtime/GameCenter/GameCenterRecords.h"

namespace {

ScriptingStringPtr Make(const gamekit::Text& text, GameCenterStringMaker makeString)
{
    return text ? makeString(text->c_str()) : nullptr;
}

}  // namespace

GcUserProfileData MakeUserProfileData(const gamekit::Player& player, ScriptingObjectPtr image, GameCenterStringMaker makeString)
{
    return {Make(player.alias, makeString), Make(player.playerID, makeString), player.isFriend ? 1 : 0, image};
}

GcAchievementDescriptionData MakeAchievementDescriptionData(const gamekit::AchievementDescription& d,
                                                            GameCenterStringMaker makeString)
{
    // The values are matched to members by position, so their order must follow the struct's
    // declaration.
    return {makeString(d.identifier.c_str()),
            Make(d.title, makeString),
            nullptr,
            Make(d.achievedDescription, makeString),
            Make(d.unachievedDescription, makeString),
            d.hidden ? 1 : 0,
            d.maximumPoints};
}

GcAchievementData MakeAchievementData(const gamekit::Achievement& a, GameCenterStringMaker makeString)
{
    GcAchievementData data{};
    data.identifier = makeString(a.identifier.c_str());
    data.percentCompleted = a.percentComplete;
    data.completed = a.isCompleted() ? 1 : 0;
    data.hidden = a.hidden ? 1 : 0;
    data.lastReportedDate = int32_t(a.lastReportedDate);
    return data;
}

GcScoreData MakeScoreData(const gamekit::Score& s, GameCenterStringMaker makeString)
{
    GcScoreData data{};
    // The 64-bit score travels as two 32-bit halves, split as unsigned so the sign bits move
    // unchanged: 5000000000 gives high 1 and low 705032704, and -1 gives -1 in both.
    const uint64_t value = uint64_t(s.value);
    data.category = Make(s.category, makeString);
    data.valueLow = int32_t(uint32_t(value));
    data.valueHigh = int32_t(uint32_t(value >> 32));
    data.date = int32_t(s.date);
    data.formattedValue = Make(s.formattedValue, makeString);
    data.playerID = Make(s.playerID, makeString);
    data.rank = s.rank;
    return data;
}
