/*
 * Keeps the video and audio states and a queue of requests in one process-wide store. A request
 * only joins the queue; answering empties it, settles undecided states under the lock, then runs
 * the completions without the lock, so they may call these functions.
 */
#include "Kits/Media/MediaAuthorization.h"

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace media
{
namespace
{
struct Prompt
{
    MediaKind kind;
    std::function<void(bool)> completion;
};

struct Store
{
    std::mutex mutex;
    AuthorizationStatus video = kAuthorizationNotDetermined;
    AuthorizationStatus audio = kAuthorizationNotDetermined;
    std::vector<Prompt> prompts;

    // The reference points into the store, so use it only while holding the mutex.
    AuthorizationStatus& StatusOf(MediaKind kind) { return kind == kMediaVideo ? video : audio; }
};

Store& GetStore()
{
    static Store store;
    return store;
}
}  // namespace

AuthorizationStatus GetMediaAuthorizationStatus(MediaKind kind)
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.StatusOf(kind);
}

void SetMediaAuthorizationStatus(MediaKind kind, AuthorizationStatus status)
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.StatusOf(kind) = status;
}

void RequestMediaAuthorization(MediaKind kind, std::function<void(bool)> completion)
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.prompts.push_back({kind, std::move(completion)});
}

int PendingMediaPrompts()
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    return int(store.prompts.size());
}

void AnswerMediaPrompts(bool granted)
{
    Store& store = GetStore();
    std::vector<Prompt> prompts;
    {
        std::lock_guard<std::mutex> lock(store.mutex);
        // Taking the whole batch means a request made by a completion waits for the next answer.
        prompts.swap(store.prompts);
        for (Prompt& prompt : prompts)
        {
            AuthorizationStatus& status = store.StatusOf(prompt.kind);
            // A decided state stands: if video is already denied, its completions get false even
            // when granted is true.
            if (status == kAuthorizationNotDetermined)
                status = granted ? kAuthorizationGranted : kAuthorizationDenied;
        }
    }
    std::vector<std::thread> workers;
    for (Prompt& prompt : prompts)
    {
        // The getter locks the non-recursive mutex itself, so this must stay outside the locked
        // block above.
        bool answer = GetMediaAuthorizationStatus(prompt.kind) == kAuthorizationGranted;
        workers.emplace_back([completion = std::move(prompt.completion), answer] {
            if (completion)
                completion(answer);
        });
    }
    // A completion must not wait for the calling thread, which is blocked here until all have
    // finished.
    for (std::thread& worker : workers)
        worker.join();
}
}  // namespace media
