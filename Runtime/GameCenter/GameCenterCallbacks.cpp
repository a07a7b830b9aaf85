/*
 * Routes Game Center results to a native step or to the script bridge, and keeps the lazily made
 * Game Center state. Calls made on the main thread are delivered at once; those from other
 * threads, and those explicitly queued, wait in one shared queue. DrainGameCenterCallbacks empties
 * that queue in arrival order, but stops after one explicitly queued call. The queue is touched
 * only with QueueMutex held.
 */
#include "Runtime/GameCenter/GameCenterCallbacks.h"

#include <deque>

#include "Kits/GameKit/GameKit.h"
#include "Kits/HostOS/Device/Device.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace {

struct Entry
{
    GameCenterCall call;
    bool queued;  // false: carried from another thread, made at once at the drain
};

GameCenterScriptBridge gBridge;

Mutex& QueueMutex()
{
    static Mutex mutex;
    return mutex;
}

std::deque<Entry>& Queue()
{
    static std::deque<Entry> queue;
    return queue;
}

GameCenterState* gState = nullptr;

void Deliver(const GameCenterCall& call)
{
    // A native step takes precedence over a script method. With no bridge function set, a script
    // call is dropped, not kept for later.
    if (call.nativeStep)
        call.nativeStep();
    else if (call.method != nullptr && gBridge.deliver)
        gBridge.deliver(call);
}

void Push(GameCenterCall call, bool queued)
{
    Mutex::AutoLock lock(QueueMutex());
    Queue().push_back({std::move(call), queued});
}

}  // namespace

GameCenterImage ImageFromPhotoResult(const std::optional<gamekit::Image>& photo, const gamekit::Error& error)
{
    // A photo wins over an error that comes with it. With neither photo nor error the result is
    // still kImage, holding an empty image.
    if (error && !photo)
        return {GameCenterImage::kDefault, {}};
    return {GameCenterImage::kImage, photo.value_or(gamekit::Image{})};
}

void SetGameCenterScriptBridge(const GameCenterScriptBridge& bridge)
{
    gBridge = bridge;
}

const GameCenterScriptBridge& GetGameCenterScriptBridge()
{
    return gBridge;
}

void InvokeGameCenterCallback(GameCenterCall call)
{
    if (Thread::CurrentThreadIsMainThread())
        Deliver(call);
    else
        Push(std::move(call), false);
}

void QueueGameCenterCallback(const char* method, int32_t value)
{
    GameCenterCall call;
    call.method = method;
    // The sentinel marks a call without an argument, so that number cannot be passed as a real
    // value.
    call.hasValue = value != kGameCenterNoArgument;
    call.value = value;
    Push(std::move(call), true);
}

void QueueGameCenterCallback(const char* method)
{
    QueueGameCenterCallback(method, kGameCenterNoArgument);
}

void DrainGameCenterCallbacks()
{
    Mutex::AutoLock lock(QueueMutex());
    std::deque<Entry>& queue = Queue();
    while (!queue.empty())
    {
        // Taken off first: a failing or re-entering call cannot deliver it twice.
        Entry entry = std::move(queue.front());
        queue.pop_front();
        Deliver(entry.call);
        // For carried A, queued B, queued C and carried D, the first drain delivers A and B, the
        // second C, the third D.
        if (entry.queued)
            break;
    }
}

size_t GetGameCenterPendingCount()
{
    Mutex::AutoLock lock(QueueMutex());
    return Queue().size();
}

void ClearGameCenterCallbacks()
{
    Mutex::AutoLock lock(QueueMutex());
    Queue().clear();
}

bool GameCenterSystemVersionAtLeast(const char* version)
{
    const hostos::Device* device = hostos::Device::currentOrNull();
    return device != nullptr && device->systemVersionAtLeast(version);
}

GameCenterState& GetGameCenter()
{
    if (gState == nullptr)
    {
        gState = new GameCenterState();
        // Availability is worked out once, at creation; a kit or device that appears later does
        // not change it until ResetGameCenter drops the state.
        gState->available = gamekit::GameKit::shared() != nullptr && GameCenterSystemVersionAtLeast("4.1");
    }
    return *gState;
}

void ResetGameCenter()
{
    // The image handle is stored in the state, so it must be released before the delete.
    // References obtained from GetGameCenter end here too.
    if (gState != nullptr && gState->localPlayerImage != 0 && gBridge.releaseImage)
        gBridge.releaseImage(gState->localPlayerImage);
    delete gState;
    gState = nullptr;
    gamekit::GameKit::shutdown();
}
