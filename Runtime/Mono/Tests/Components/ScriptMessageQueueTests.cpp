// Queued script messages delivered to script components by object name.
#include <dlfcn.h>

#include <thread>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Mono/ScriptMessageQueue.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"

namespace
{
// Queues messages from several threads, from a plug-in library or straight into the list, then
// delivers them on the test's thread and compares what the MessageProbe scripts recorded in
// gSteps. Queueing only stores a message, and receivers run during Deliver, which is why some
// tests check that gSteps is empty in between. An entry in gActions runs when its step is
// recorded, letting a receiver destroy its object or queue more in the middle of a send. One test
// bypasses the queue and sends to a game object directly.
void Deliver()
{
    DeliverQueuedScriptMessages(GetScriptMessageQueue());
}

// Builds from the inside out: the int 7 is wrapped in one array per level, so 2 gives [[7]] and 0
// the bare int.
ScriptMessageValue Nested(int levels)
{
    ScriptMessageValue value;
    value.type = ScriptMessageValue::kInt;
    value.intValue = 7;
    for (int level = 0; level < levels; ++level)
    {
        ScriptMessageValue array;
        array.type = ScriptMessageValue::kArray;
        array.array.push_back(std::move(value));
        value = std::move(array);
    }
    return value;
}
}

TEST_F(MonoBehaviourTest, Messages_FromFourThreadsArriveNextDeliveryInEachThreadsOrder)
{
    NewBehaviour("MessageProbe", &NewPlacedGameObject("Target"));
    constexpr int kThreads = 4, kPerThread = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i)
                QueueScriptMessage("Target", "OnPush", (std::to_string(t) + ":" + std::to_string(i)).c_str());
        });
    }
    // All threads must finish before the delivery, or the count of 200 below would depend on
    // timing.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(gSteps.empty());
    Deliver();
    ASSERT_EQ(gSteps.size(), size_t(kThreads * kPerThread));
    std::vector<int> next(kThreads, 0);
    for (const std::string& step : gSteps)
    {
        // "OnPush " is seven characters long, so index 7 holds the thread's number. This works
        // only while thread numbers have a single digit.
        const int t = step[7] - '0';
        // Each thread has its own counter, so messages of different threads may mix freely, but a
        // lost, repeated or reordered one within a thread fails.
        EXPECT_EQ(step, "OnPush " + std::to_string(t) + ":" + std::to_string(next[t]++));
    }
    EXPECT_TRUE(GetScriptMessageQueue().messages.empty());
}

TEST_F(MonoBehaviourTest, Messages_UndeliverableOnesArePrintedOnceAndDropped)
{
    NewBehaviour("MessageProbe", &NewPlacedGameObject("Target"));
    ConsoleCapture console;
    QueueScriptMessage("Nowhere", "OnPush", "x");
    QueueScriptMessage("Target", "OnMissing", "x");
    // Null names count as empty text, hence the two spaces in the last expected line.
    QueueScriptMessage(nullptr, nullptr, nullptr);
    Deliver();
    // The second delivery would print the lines again if undeliverable messages stayed queued.
    Deliver();
    EXPECT_EQ(console.Text(), "SendMessage: object Nowhere not found!\n"
                              "SendMessage: object Target does not have receiver for function OnMissing!\n"
                              "SendMessage: object  not found!\n");
}

// A plug-in's argument always arrives as a managed string, an empty or a
// missing one as the empty string.
TEST_F(MonoBehaviourTest, Messages_ArgumentsArriveAsStringsEvenWhenEmptyOrMissing)
{
    NewBehaviour("MessageProbe", &NewPlacedGameObject("Target"));
    QueueScriptMessage("Target", "OnPushKind", "abc");
    QueueScriptMessage("Target", "OnPushKind", "");
    QueueScriptMessage("Target", "OnPushKind", nullptr);
    Deliver();
    EXPECT_EQ(Joined(gSteps), "length 3 length 0 length 0");
}

TEST_F(MonoBehaviourTest, Messages_AReceiverThatDestroysItsObjectEndsTheSend)
{
    Kyvex::GameObject& target = NewPlacedGameObject("Target");
    NewBehaviour("MessageProbe", &target);
    // The second probe on the same object must not be called once the first has destroyed it, so
    // one step is expected, while the send still reports a receiver.
    NewBehaviour("MessageProbe", &target);
    gActions["OnPush x"] = [&target](MonoBehaviour&) {
        DestroyObjectWithChecks(&target);
        return false;
    };
    EXPECT_TRUE(SendMessageToGameObject(target, "OnPush", reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("x"))));
    EXPECT_EQ(Joined(gSteps), "OnPush x");
    DestroyMade();
}

TEST_F(MonoBehaviourTest, Messages_ArraysNestedBeyondTenLevelsEndInNull)
{
    NewBehaviour("MessageProbe", &NewPlacedGameObject("Target"));
    for (int levels : {9, 10})
    {
        QueuedScriptMessage message{"Target", "OnValue", Nested(levels)};
        // The list is filled directly because the values are arrays rather than text, so the test
        // takes the queue's lock itself. It is released at the end of each pass, before Deliver.
        std::lock_guard<std::recursive_mutex> lock(GetScriptMessageQueue().mutex);
        GetScriptMessageQueue().messages.push_back(std::move(message));
    }
    Deliver();
    // Nine arrays hold the int at level 10; ten arrays would put it at level 11, cut to null.
    EXPECT_EQ(Joined(gSteps), "depth 9 7 depth 10 null");
}

// A receiver that queues while its message is sent grows the queue under
// the delivery; the new messages go out in the same step.
TEST_F(MonoBehaviourTest, Messages_QueuedByAReceiverDuringDeliveryGoOutInTheSameStep)
{
    NewBehaviour("MessageProbe", &NewPlacedGameObject("Target"));
    // Tied to "first" alone: the "more" messages trigger nothing, so the queue runs dry after 1 +
    // 64 = 65 steps.
    gActions["OnPush first"] = [](MonoBehaviour&) {
        for (int i = 0; i < 64; ++i)
            QueueScriptMessage("Target", "OnPush", "more");
        return false;
    };
    QueueScriptMessage("Target", "OnPush", "first");
    Deliver();
    ASSERT_EQ(gSteps.size(), 65u);
    EXPECT_EQ(gSteps.back(), "OnPush more");
    EXPECT_TRUE(GetScriptMessageQueue().messages.empty());
}

TEST_F(MonoBehaviourTest, Messages_APluginQueuesFromItsOwnThreadThroughTheExportedEntry)
{
    Kyvex::GameObject& root = NewPlacedGameObject("Root");
    NewBehaviour("MessageProbe", &NewPlacedGameObject("Child", &root));
    // RTLD_NOW resolves the plug-in's undefined functions while loading, so a missing exported
    // entry makes dlopen fail here, with the reason in dlerror.
    void* plugin = dlopen(BuildTreePath(KYVEX_PUSH_PLUGIN).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    auto send = reinterpret_cast<void (*)()>(dlsym(plugin, "PushPluginSend"));
    ASSERT_NE(send, nullptr);
    send();
    // Nothing may reach the script from the plug-in's thread; the message has to wait for Deliver.
    EXPECT_TRUE(gSteps.empty());
    Deliver();
    EXPECT_EQ(Joined(gSteps), "OnPush payload");
    dlclose(plugin);
}
