/*
 * Connects lifecycle notifications to an observer's virtual methods through one table. Registering
 * walks the table, subscribes for the event bits the observer answers and keeps the returned ids;
 * the destructor uses those ids to unsubscribe.
 */
#include "Classes/App/AppLifecycleObserver.h"

#include "Kits/HostOS/Device/Application.h"

namespace
{
struct LifecycleNotification
{
    AppLifecycleObserver::Event event;
    const char* name;
    // Points to a virtual method, so a call through it reaches the derived class's override.
    void (AppLifecycleObserver::*method)(const hostos::Notification&);
};

const LifecycleNotification kLifecycleNotifications[] = {
    {AppLifecycleObserver::kDidFinishLaunching, hostos::kDidFinishLaunchingNotification,
     &AppLifecycleObserver::didFinishLaunching},
    {AppLifecycleObserver::kDidBecomeActive, hostos::kDidBecomeActiveNotification,
     &AppLifecycleObserver::didBecomeActive},
    {AppLifecycleObserver::kWillResignActive, hostos::kWillResignActiveNotification,
     &AppLifecycleObserver::willResignActive},
    {AppLifecycleObserver::kDidEnterBackground, hostos::kDidEnterBackgroundNotification,
     &AppLifecycleObserver::didEnterBackground},
    {AppLifecycleObserver::kWillEnterForeground, hostos::kWillEnterForegroundNotification,
     &AppLifecycleObserver::willEnterForeground},
    {AppLifecycleObserver::kWillTerminate, hostos::kWillTerminateNotification, &AppLifecycleObserver::willTerminate},
};
}  // namespace

AppLifecycleObserver::~AppLifecycleObserver()
{
    for (hostos::ObserverId id : m_Observations)
        hostos::NotificationCenter::defaultCenter().removeObserver(id);
}

void RegisterAppLifecycleObserver(AppLifecycleObserver& observer)
{
    hostos::NotificationCenter& center = hostos::NotificationCenter::defaultCenter();
    for (const LifecycleNotification& entry : kLifecycleNotifications)
    {
        // The bits are read only here: changing answeredEvents after registration neither adds nor
        // removes a subscription.
        if (!(observer.answeredEvents & entry.event))
            continue;
        auto method = entry.method;
        // The lambda refers to the observer without owning it, so its id must be kept for the
        // destructor to remove.
        observer.m_Observations.push_back(center.addObserver(
            entry.name, nullptr, [&observer, method](const hostos::Notification& n) { (observer.*method)(n); }));
    }
}
