#include "Runtime/Mono/ScriptingThreads.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <array>
#include <mutex>
#include <thread>

namespace
{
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
        free->thread = self;
        free->runtimeThread = mono_thread_attach(domain);
        free->count = 1;
        return free->runtimeThread;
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

ScriptingThreadPtr ScriptingThreadCurrent()
{
    return mono_domain_get() ? mono_thread_current() : nullptr;
}

ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain) { return mono_thread_attach(domain); }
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
