/*
 * Checks the parsing of remote notifications case by case, then the stored token, the error text
 * and the bounded lists. Parsing is called directly and leaves the store alone; the second test
 * works on the process-wide store and clears it before and after.
 */
#include <gtest/gtest.h>

#include "Runtime/PlatformHost/NotificationStore.h"

namespace
{
using Dict = NotificationDictionary;
}

TEST(NotificationStore, RemoteNotificationParsing)
{
    struct Case
    {
        const char* name;
        // Text is wrapped in std::string because a bare literal would be stored as const char*,
        // which the parser skips. In the last case each value has the wrong type, so each field
        // keeps its default, hasAction 1 included.
        Dict notification;
        std::string body;
        int hasAction, badge;
        std::string sound;
        size_t userInfoEntries;  // 0: no user info at all
    } cases[] = {
        {"string alert and badge", {{"aps", Dict{{"alert", std::string("Hi")}, {"badge", 3}}}}, "Hi", 1, 3, "", 0},
        {"alert dictionary with show-view false",
         {{"aps", Dict{{"alert", Dict{{"body", std::string("Body")}, {"show-view", false}}}}}}, "Body", 0, 0, "", 0},
        {"two keys beside aps",
         {{"aps", Dict{{"sound", std::string("ping.caf")}}}, {"id", 7}, {"kind", std::string("news")}}, "", 1, 0,
         "ping.caf", 2},
        {"no aps", {{"other", 1}}, "", 1, 0, "", 1},
        {"values of other types are skipped", {{"aps", Dict{{"alert", 5}, {"sound", 3}, {"badge", std::string("x")}}}},
         "", 1, 0, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const RemoteNotificationInfo info = ParseRemoteNotification(c.notification);
        EXPECT_EQ(info.alertBody, c.body);
        EXPECT_EQ(info.hasAction, c.hasAction);
        EXPECT_EQ(info.badge, c.badge);
        EXPECT_EQ(info.soundName, c.sound);
        // Tests presence apart from size, since an empty map would otherwise pass for an absent
        // one.
        EXPECT_EQ(info.userInfo.has_value(), c.userInfoEntries != 0);
        if (info.userInfo)
        {
            EXPECT_EQ(info.userInfo->size(), c.userInfoEntries);
            EXPECT_EQ(info.userInfo->count("aps"), 0u);
        }
    }
}

TEST(NotificationStore, TokenErrorAndBoundedLists)
{
    ClearNotificationStore();
    SetDeviceToken({1, 2});
    // A second token replaces the first instead of being appended to it.
    SetDeviceToken({3});
    EXPECT_EQ(GetDeviceToken(), std::vector<uint8_t>{3});
    SetRegistrationError("");
    EXPECT_EQ(GetRegistrationError(), "unknown error");
    SetRegistrationError("no network");
    EXPECT_EQ(GetRegistrationError(), "no network");

    // With 130 additions and room for 100, values 0 to 29 are dropped, leaving 30 at the front and
    // 129 at the back. Using the loop index as the value shows which end was trimmed.
    for (int i = 0; i < 130; ++i)
    {
        AddLocalNotification(i);
        AddRemoteNotification({{"aps", Dict{{"badge", i}}}});
    }
    // The sizes are asserted so that the test stops here before it reads the ends of a list of the
    // wrong length.
    ASSERT_EQ(GetLocalNotifications().size(), kMaxStoredNotifications);
    ASSERT_EQ(GetRemoteNotifications().size(), kMaxStoredNotifications);
    EXPECT_EQ(std::any_cast<int>(GetLocalNotifications().front()), 30);
    EXPECT_EQ(std::any_cast<int>(GetLocalNotifications().back()), 129);
    EXPECT_EQ(GetRemoteNotifications().front().badge, 30);
    EXPECT_EQ(GetRemoteNotifications().back().badge, 129);
    ClearNotificationStore();
}
