#include "Runtime/Mono/ScriptingThreads.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <array>
#include <mutex>
#include <thread>

#include "Runtime/Foundation/Logging/Log.h"

// The collector's own test (Boehm): whether it holds a record for the calling thread.
extern "C" int GC_thread_is_registered(void);

namespace
{
// A thread the runtime made and that has ended can leave the collector's
// record of it behind; a new thread that reuses its identity would inherit
// that record's stale allocation state and crash on its first allocation.
// Such a thread is recognised (a record, yet no domain) and refused.
MonoThread* AttachUnlessCollectorRecordIsStale(ScriptingDomainPtr domain)
{
    if (mono_domain_get() == nullptr && GC_thread_is_registered())
    {
        ErrorString("This thread cannot be attached to the managed runtime: the collector still holds the record of an "
                    "ended thread with the same identity.");
        return nullptr;
    }
    return mono_thread_attach(domain);
}

// The low three bits of a handle hold its kind plus one (weak, tracked weak,
// strong, pinned: 1 to 4); 0 and 5 to 7 are no handle.
constexpr ScriptingGCHandle kHandleKindMask = 7;
constexpr ScriptingGCHandle kHandleKindLast = 4;

bool IsValidHandle(ScriptingGCHandle handle)
{
    const ScriptingGCHandle kind = handle & kHandleKindMask;
    return kind >= 1 && kind <= kHandleKindLast;
}

struct CountedAttachment
{
    std::thread::id thread;  // default id: the entry is free
    ScriptingThreadPtr runtimeThread = nullptr;
    int count = 0;
};

class CountedAttachmentTable
{
public:
    static constexpr size_t kCapacity = 4;

    ScriptingThreadPtr Attach(ScriptingDomainPtr domain)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const std::thread::id self = std::this_thread::get_id();
        if (CountedAttachment* entry = Find(self))
        {
            ++entry->count;
            return entry->runtimeThread;
        }
        CountedAttachment* free = Find(std::thread::id());
        if (free == nullptr)
            return nullptr;
        MonoThread* runtimeThread = AttachUnlessCollectorRecordIsStale(domain);
        if (runtimeThread == nullptr)
            return nullptr;
        free->thread = self;
        free->runtimeThread = runtimeThread;
        free->count = 1;
        return runtimeThread;
    }

    bool Detach()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        CountedAttachment* entry = Find(std::this_thread::get_id());
        if (entry == nullptr)
            return false;
        if (--entry->count == 0)
        {
            mono_thread_detach(entry->runtimeThread);
            *entry = CountedAttachment();
        }
        return true;
    }

private:
    CountedAttachment* Find(std::thread::id thread)
    {
        for (CountedAttachment& entry : m_Entries)
            if (entry.thread == thread)
                return &entry;
        return nullptr;
    }

    std::mutex m_Mutex;
    std::array<CountedAttachment, kCapacity> m_Entries;
};

CountedAttachmentTable g_CountedAttachments;
}

ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object)
{
    return mono_gchandle_new(object, true);
}

ScriptingGCHandle ScriptingGCHandleNewWeak(ScriptingObjectPtr object)
{
    return mono_gchandle_new_weakref(object, false);
}

void ScriptingGCHandleFree(ScriptingGCHandle handle)
{
    if (IsValidHandle(handle))
        mono_gchandle_free(handle);
}

ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle)
{
    return IsValidHandle(handle) ? mono_gchandle_get_target(handle) : nullptr;
}

ScriptingDomainPtr ScriptingGetDomain() { return mono_domain_get(); }
ScriptingDomainPtr ScriptingGetRootDomain() { return mono_get_root_domain(); }

ScriptingThreadPtr ScriptingThreadCurrent()
{
    return mono_domain_get() ? mono_thread_current() : nullptr;
}

ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain) { return AttachUnlessCollectorRecordIsStale(domain); }
void ScriptingThreadDetach(ScriptingThreadPtr thread) { mono_thread_detach(thread); }

ScriptingThreadPtr ScriptingAttachThreadCounted(ScriptingDomainPtr domain)
{
    return g_CountedAttachments.Attach(domain);
}

bool ScriptingDetachThreadCounted()
{
    return g_CountedAttachments.Detach();
}

int ScriptingGCMaxGeneration() { return mono_gc_max_generation(); }
void ScriptingGCCollect(int generation) { mono_gc_collect(generation); }
