// Render plug-in delegates and lifecycle observers: an observer hears only
// the application events it answers, until it is destroyed; the array
// delegate forwards each message to the elements that answer it, in order;
// the controller hands the main display's surface to its delegate once
// graphics are up, before the surface is first built.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/App/RenderPluginDelegate.h"
#include "Classes/Kyvex/DisplaySurface.h"
#include "Kits/HostOS/Device/Application.h"

namespace
{
// The order matters to the tests: PostAll walks this array front to back, and the expected logs
// list messages in the same sequence.
const char* const kAllLifecycleNotifications[] = {
    hostos::kDidFinishLaunchingNotification,  hostos::kDidBecomeActiveNotification,
    hostos::kWillResignActiveNotification,    hostos::kDidEnterBackgroundNotification,
    hostos::kWillEnterForegroundNotification, hostos::kWillTerminateNotification,
};

// Posts each of the six events once with the given sender, so a log shows which ones an observer
// answers.
void PostAll(const void* sender)
{
    for (const char* name : kAllLifecycleNotifications)
        hostos::NotificationCenter::defaultCenter().post(name, sender);
}

// Records every message it receives as "<name>:<message>".
class RecordingDelegate : public RenderPluginDelegate
{
public:
    RecordingDelegate(std::string name, std::vector<std::string>* log) : m_Name(std::move(name)), m_Log(log) {}
    void mainDisplayInited(KyvexDisplaySurfaceBase* surface) override
    {
        Record("inited");
        // The base call stores the surface and starts the observing; without it mainDisplaySurface
        // would stay unset and later events would not arrive.
        RenderPluginDelegate::mainDisplayInited(surface);
    }
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        Record("before");
        // Writes through the caller's pointer, which lets the array test see an element's change:
        // 4 samples become 1.
        params->msaaSampleCount = 1;
    }
    void onAfterMainDisplaySurfaceRecreate() override { Record("after"); }
    void onFrameResolved() override { Record("resolved"); }
    void didFinishLaunching(const hostos::Notification&) override { Record("launched"); }
    void didBecomeActive(const hostos::Notification&) override { Record("active"); }
    void willResignActive(const hostos::Notification&) override { Record("resign"); }
    void didEnterBackground(const hostos::Notification&) override { Record("background"); }
    void willEnterForeground(const hostos::Notification&) override { Record("foreground"); }
    void willTerminate(const hostos::Notification&) override { Record("terminate"); }

private:
    void Record(const char* what) { m_Log->push_back(m_Name + ":" + what); }
    std::string m_Name;
    // Not owned. The tests declare the log before the delegates, so it is destroyed after them.
    std::vector<std::string>* m_Log;
};

TEST(AppLifecycleObserver, HearsOnlyTheAnsweredEventsFromAnySenderUntilDestroyed)
{
    std::vector<std::string> log;
    auto observer = std::make_unique<RecordingDelegate>("o", &log);
    // Three of the six events are answered, although the class overrides all six handlers: the
    // mask decides, not the override.
    observer->answeredEvents = AppLifecycleObserver::kDidFinishLaunching | AppLifecycleObserver::kWillEnterForeground |
                               AppLifecycleObserver::kWillTerminate;
    RegisterAppLifecycleObserver(*observer);
    int sender;
    PostAll(&sender);
    PostAll(nullptr);
    // Two rounds of PostAll, one with a sender and one with null, give the same three messages
    // each, six in all.
    EXPECT_EQ(log, (std::vector<std::string>{"o:launched", "o:foreground", "o:terminate", "o:launched",
                                             "o:foreground", "o:terminate"}));
    // Destroying the observer has to end its registration, or the next post would call into a
    // freed object.
    observer.reset();
    log.clear();
    PostAll(nullptr);
    EXPECT_TRUE(log.empty());
}

TEST(RenderPluginDelegate, MainDisplayInitedKeepsTheSurfaceAndStartsObserving)
{
    std::vector<std::string> log;
    RecordingDelegate delegate("d", &log);
    delegate.answeredEvents = AppLifecycleObserver::kWillResignActive;
    // Posted before mainDisplayInited although the mask already includes this event, so an empty
    // log proves that setting the mask does not register the delegate.
    hostos::NotificationCenter::defaultCenter().post(hostos::kWillResignActiveNotification);
    EXPECT_EQ(log, std::vector<std::string>{}) << "not observing before the main display is up";
    KyvexDisplaySurfaceBase surface;
    delegate.mainDisplayInited(&surface);
    EXPECT_EQ(delegate.mainDisplaySurface, &surface);
    hostos::NotificationCenter::defaultCenter().post(hostos::kWillResignActiveNotification);
    EXPECT_EQ(log, (std::vector<std::string>{"d:inited", "d:resign"}));
}

TEST(RenderPluginArrayDelegate, ForwardsEachMessageToTheAnsweringElementsInOrder)
{
    std::vector<std::string> log;
    auto first = std::make_shared<RecordingDelegate>("a", &log);
    // The flags choose who gets a message: first is to hear before and resolved, second after and
    // resolved, though both override all of them.
    first->answersBeforeRecreate = first->answersFrameResolved = true;
    auto second = std::make_shared<RecordingDelegate>("b", &log);
    second->answersAfterRecreate = second->answersFrameResolved = true;
    second->answeredEvents = AppLifecycleObserver::kDidEnterBackground;
    RenderPluginArrayDelegate array;
    array.delegateArray = {first, second};

    KyvexDisplaySurfaceBase surface;
    array.mainDisplayInited(&surface);
    EXPECT_EQ(array.mainDisplaySurface, &surface);
    EXPECT_EQ(first->mainDisplaySurface, &surface);
    EXPECT_EQ(second->mainDisplaySurface, &surface);

    RenderingSurfaceParams params;
    params.msaaSampleCount = 4;
    array.onBeforeMainDisplaySurfaceRecreate(&params);
    EXPECT_EQ(params.msaaSampleCount, 1) << "an element may change the rebuild's parameters";
    array.onAfterMainDisplaySurfaceRecreate();
    array.onFrameResolved();
    // Resolved reaches both in array order; before is missing for b and after for a, because their
    // flags are off.
    EXPECT_EQ(log, (std::vector<std::string>{"a:inited", "b:inited", "a:before", "b:after", "a:resolved",
                                             "b:resolved"}));

    // The array observes the five events after launch for its elements; an
    // element that registered itself in its own mainDisplayInited hears the
    // event from the centre as well (after the array, which registered first).
    log.clear();
    // The mask of a was not set, so six posts leave b's background event as the one match, logged
    // once through the array and once through b's own registration.
    PostAll(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b:background", "b:background"}));
}
}  // namespace
