// Bindings of KyvexEngine.CullingGroup: the script object owns its native
// culling group through its pointer field. Culling jobs read the group from
// the main thread's frame, so a group is only ever destroyed on the main
// thread: a finaliser that finds one still owned logs the missing Dispose
// and hands the release to the main thread's next frame.
#include <string>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Lighting/CullingGroup.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
// Releases a group at the start of the main thread's next frame (or when the
// queue is dropped at shut-down).
class DeferredCullingGroupRelease : public DeferredLogItem
{
public:
    explicit DeferredCullingGroupRelease(CullingGroup* group) : m_Group(group) {}
    ~DeferredCullingGroupRelease() override { delete m_Group; }
    void Run() override
    {
        delete m_Group;
        m_Group = nullptr;
    }

private:
    CullingGroup* m_Group;
};

void CullingGroup_Dispose(ScriptingObjectPtr self)
{
    ScriptingNullCheckArgument(self);
    CullingGroup*& group = ManagedNativePointerField<CullingGroup>(self);
    delete group;
    group = nullptr;
}

void CullingGroup_FinalizerFailure(ScriptingObjectPtr self)
{
    ScriptingNullCheckArgument(self);
    ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely "
                "result in a crash.");
    CullingGroup*& group = ManagedNativePointerField<CullingGroup>(self);
    if (group != nullptr && !Thread::CurrentThreadIsMainThread())
        EnqueueDeferredLog(new DeferredCullingGroupRelease(group));
    else
        delete group;
    group = nullptr;
}
} // namespace

void RegisterCullingGroupBindings()
{
    ScriptingAddInternalCall("KyvexEngine.CullingGroup::Dispose", SCRIPTING_BINDING(CullingGroup_Dispose));
    ScriptingAddInternalCall("KyvexEngine.CullingGroup::FinalizerFailure", SCRIPTING_BINDING(CullingGroup_FinalizerFailure));
}
