// The engine fills the Game Center records by their native layout; the
// managed declarations must put every field at the same offset.
#include <gtest/gtest.h>

#include <cstddef>

#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/GameCenter/GameCenterRecords.h"

namespace
{
// Checks that four Game Center records have the same size and field offsets in native and managed
// code. The test hands ExpectManagedLayout a managed class name, the native sizeof and a list of
// name and offset pairs; the helper then looks up the class and each listed field in
// KyvexEngine.dll and compares. Only listed fields have their offsets compared, so a new native
// field has to be added to the list of its record as well.
struct FieldAt
{
    const char* name;
    size_t offset;
};

// Has to return void, since a failed ASSERT_NE leaves the function with a plain return. Such a
// failure ends the check of this record alone; the test goes on with the next one.
void ExpectManagedLayout(const char* className, size_t size, std::initializer_list<FieldAt> fields)
{
    SCOPED_TRACE(className);
    ScriptingClassPtr klass = ScriptingFindClass("KyvexEngine.dll", "KyvexEngine.SocialPlatforms.GameCenter", className);
    ASSERT_NE(nullptr, klass);
    // The size in an array counts tail padding, as sizeof does, so the stride from one record to
    // the next agrees too.
    EXPECT_EQ(int(size), ScriptingClassValueSizeInArray(klass));
    for (const FieldAt& field : fields)
    {
        ScriptingFieldPtr managed = ScriptingClassGetFieldFromName(klass, field.name);
        ASSERT_NE(nullptr, managed) << field.name;
        // The managed offset includes the object header, while offsetof counts from the start of
        // the struct. A field at native offset 8 is reported as 8 plus the header size.
        EXPECT_EQ(int(field.offset), ScriptingFieldGetOffset(managed) - kScriptingObjectHeaderSize) << field.name;
    }
}

TEST(GameCenterRecordLayout, ManagedRecordsMatchTheNativeOnes)
{
    ExpectManagedLayout("GcUserProfileData", sizeof(GcUserProfileData),
                        {{"userName", offsetof(GcUserProfileData, userName)},
                         {"userID", offsetof(GcUserProfileData, userID)},
                         {"isFriend", offsetof(GcUserProfileData, isFriend)},
                         {"image", offsetof(GcUserProfileData, image)}});
    // From here on the managed names differ from the native ones, so each pair ties the two
    // together by hand.
    ExpectManagedLayout("GcAchievementDescriptionData", sizeof(GcAchievementDescriptionData),
                        {{"m_Identifier", offsetof(GcAchievementDescriptionData, identifier)},
                         {"m_Title", offsetof(GcAchievementDescriptionData, title)},
                         {"m_Image", offsetof(GcAchievementDescriptionData, image)},
                         {"m_AchievedDescription", offsetof(GcAchievementDescriptionData, achievedDescription)},
                         {"m_UnachievedDescription", offsetof(GcAchievementDescriptionData, unachievedDescription)},
                         {"m_Hidden", offsetof(GcAchievementDescriptionData, hidden)},
                         {"m_Points", offsetof(GcAchievementDescriptionData, points)}});
    ExpectManagedLayout("GcAchievementData", sizeof(GcAchievementData),
                        {{"m_Identifier", offsetof(GcAchievementData, identifier)},
                         {"m_PercentCompleted", offsetof(GcAchievementData, percentCompleted)},
                         {"m_Completed", offsetof(GcAchievementData, completed)},
                         {"m_Hidden", offsetof(GcAchievementData, hidden)},
                         {"m_LastReportedDate", offsetof(GcAchievementData, lastReportedDate)}});
    ExpectManagedLayout("GcScoreData", sizeof(GcScoreData),
                        {{"m_Category", offsetof(GcScoreData, category)},
                         {"m_ValueLow", offsetof(GcScoreData, valueLow)},
                         {"m_ValueHigh", offsetof(GcScoreData, valueHigh)},
                         {"m_Date", offsetof(GcScoreData, date)},
                         {"m_FormattedValue", offsetof(GcScoreData, formattedValue)},
                         {"m_PlayerID", offsetof(GcScoreData, playerID)},
                         {"m_Rank", offsetof(GcScoreData, rank)}});
}
}  // namespace
