#pragma once
// An object that follows the application's lifecycle through the platform's
// application notifications (did finish launching, did become active, will
// resign active, did enter background, will enter foreground, will
// terminate). Native plug-ins use it to hear of the lifecycle without being
// the application's delegate. An observer answers only the events whose bit
// is set in `answeredEvents`; registering adds it to the default
// notification centre for each of those, from any sender.
//
// Threading: main thread only (the notifications are posted there).
// Ownership: the centre does not own the observer; the observer removes its
// observations when it is destroyed.
#include <vector>

#include "Kits/HostOS/Core/NotificationCenter.h"

class AppLifecycleObserver
{
public:
    enum Event : unsigned
    {
        kDidFinishLaunching = 1u << 0,
        kDidBecomeActive = 1u << 1,
        kWillResignActive = 1u << 2,
        kDidEnterBackground = 1u << 3,
        kWillEnterForeground = 1u << 4,
        kWillTerminate = 1u << 5,
    };

    AppLifecycleObserver() = default;
    AppLifecycleObserver(const AppLifecycleObserver&) = delete;
    AppLifecycleObserver& operator=(const AppLifecycleObserver&) = delete;
    virtual ~AppLifecycleObserver();

    unsigned answeredEvents = 0;  // Event bits
    virtual void didFinishLaunching(const hostos::Notification& notification) {}
    virtual void didBecomeActive(const hostos::Notification& notification) {}
    virtual void willResignActive(const hostos::Notification& notification) {}
    virtual void didEnterBackground(const hostos::Notification& notification) {}
    virtual void willEnterForeground(const hostos::Notification& notification) {}
    virtual void willTerminate(const hostos::Notification& notification) {}

private:
    friend void RegisterAppLifecycleObserver(AppLifecycleObserver& observer);
    std::vector<hostos::ObserverId> m_Observations;
};

// Observes the application notification of every event the observer answers.
// Each registration adds its own observations, as the platform's centre does.
void RegisterAppLifecycleObserver(AppLifecycleObserver& observer);
