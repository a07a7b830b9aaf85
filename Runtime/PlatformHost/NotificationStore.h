#pragma once
// The engine's store of what the application's delegate received for the
// script-facing notification classes: local notifications, remote (push)
// notifications parsed into records, the push device token and the last
// registration error. Each list keeps its most recent kMaxStoredNotifications
// entries (older ones are dropped: nothing reads them out, and a long-running
// app would otherwise grow without bound).
//
// Threading: main thread only (the delegate's callbacks).
#include <any>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

inline constexpr size_t kMaxStoredNotifications = 100;

using NotificationDictionary = std::map<std::string, std::any>;

struct RemoteNotificationInfo
{
    std::string alertBody;
    int hasAction = 1;
    int badge = 0;
    std::string soundName;
    // Every top-level entry other than "aps"; absent until the first one.
    std::optional<NotificationDictionary> userInfo;
};

// Parses one remote notification ("aps": alert string or {body, show-view},
// badge, sound; other keys into the user info). Values of other types are skipped.
RemoteNotificationInfo ParseRemoteNotification(const NotificationDictionary& notification);

void AddLocalNotification(const std::any& notification);
void AddRemoteNotification(const NotificationDictionary& notification);
void SetDeviceToken(const std::vector<uint8_t>& token);
// The error's description, or "unknown error" when it has none.
void SetRegistrationError(const std::string& description);

const std::deque<std::any>& GetLocalNotifications();
const std::deque<RemoteNotificationInfo>& GetRemoteNotifications();
const std::vector<uint8_t>& GetDeviceToken();
const std::string& GetRegistrationError();
void ClearNotificationStore();  // tests
