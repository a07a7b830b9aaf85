/*
 * Turns push-notification dictionaries into flat records and keeps them beside the local
 * notifications, the device token and the last registration error. All of it sits in one
 * function-local static, which the add, set, get and clear functions reach through the same
 * accessor. A remote notification is parsed first and then appended to a bounded list. The getters
 * hand out references to the live containers, so a later add or clear changes what their holder
 * sees.
 */
#include "Runtime/PlatformHost/NotificationStore.h"

namespace
{
struct Store
{
    std::deque<std::any> local;
    std::deque<RemoteNotificationInfo> remote;
    std::vector<uint8_t> token;
    std::string registrationError;
};

Store& GetStore()
{
    static Store store;
    return store;
}

// Appends before trimming from the front: with 100 entries stored, the 101st goes in and the
// oldest leaves.
template <class T>
void AppendBounded(std::deque<T>& list, T value)
{
    list.push_back(std::move(value));
    while (list.size() > kMaxStoredNotifications)
        list.pop_front();
}

// The pointer form of any_cast gives null on a type mismatch instead of throwing. The match is
// exact: a stored const char* is not found as a std::string.
template <class T>
const T* As(const std::any& value)
{
    return std::any_cast<T>(&value);
}

// Tries each numeric type in turn because any_cast never converts between them. A double loses its
// fraction (2.9 gives 2), a bool gives 0 or 1, and anything else gives nullopt so that the caller
// keeps its default.
std::optional<int> IntegerValue(const std::any& value)
{
    if (const int* i = As<int>(value))
        return *i;
    if (const long* l = As<long>(value))
        return int(*l);
    if (const long long* l = As<long long>(value))
        return int(*l);
    if (const double* d = As<double>(value))
        return int(*d);
    if (const bool* b = As<bool>(value))
        return int(*b);
    return std::nullopt;
}

void ParseAlert(const std::any& alert, RemoteNotificationInfo& info)
{
    if (const std::string* body = As<std::string>(alert))
    {
        info.alertBody = *body;
        return;
    }
    const NotificationDictionary* fields = As<NotificationDictionary>(alert);
    if (!fields)
        return;
    if (auto body = fields->find("body"); body != fields->end())
        if (const std::string* text = As<std::string>(body->second))
            info.alertBody = *text;
    // hasAction keeps its default of 1 unless show-view holds a number or a bool; false or 0 makes
    // it 0.
    if (auto showView = fields->find("show-view"); showView != fields->end())
        if (auto flag = IntegerValue(showView->second))
            info.hasAction = *flag != 0;
}

void ParseAps(const NotificationDictionary& aps, RemoteNotificationInfo& info)
{
    if (auto alert = aps.find("alert"); alert != aps.end())
        ParseAlert(alert->second, info);
    if (auto badge = aps.find("badge"); badge != aps.end())
        if (auto value = IntegerValue(badge->second))
            info.badge = *value;
    if (auto sound = aps.find("sound"); sound != aps.end())
        if (const std::string* name = As<std::string>(sound->second))
            info.soundName = *name;
}
}  // namespace

RemoteNotificationInfo ParseRemoteNotification(const NotificationDictionary& notification)
{
    RemoteNotificationInfo info;
    for (const auto& [key, value] : notification)
    {
        if (key == "aps")
        {
            if (const NotificationDictionary* aps = As<NotificationDictionary>(value))
                ParseAps(*aps, info);
            continue;
        }
        // Created on the first key other than "aps", so a payload with nothing else leaves
        // userInfo absent rather than empty.
        if (!info.userInfo)
            info.userInfo.emplace();
        (*info.userInfo)[key] = value;
    }
    return info;
}

void AddLocalNotification(const std::any& notification) { AppendBounded(GetStore().local, notification); }

void AddRemoteNotification(const NotificationDictionary& notification)
{
    AppendBounded(GetStore().remote, ParseRemoteNotification(notification));
}

void SetDeviceToken(const std::vector<uint8_t>& token) { GetStore().token = token; }

void SetRegistrationError(const std::string& description)
{
    GetStore().registrationError = description.empty() ? "unknown error" : description;
}

const std::deque<std::any>& GetLocalNotifications() { return GetStore().local; }
const std::deque<RemoteNotificationInfo>& GetRemoteNotifications() { return GetStore().remote; }
const std::vector<uint8_t>& GetDeviceToken() { return GetStore().token; }
const std::string& GetRegistrationError() { return GetStore().registrationError; }
void ClearNotificationStore() { GetStore() = Store(); }
