/*
 * Marks every unused-asset candidate that can be reached from the roots; candidates still in the
 * mapping afterwards were not reached. MarkManagers adds the managers to the root list and must
 * run before MarkFromRoots walks it. Whatever route a reference is found by, it ends in Mark,
 * which queues the candidate by index, and Traverse later reports that candidate's own references.
 */
#include "Runtime/Assets/GarbageCollector.h"

#include "Runtime/Assets/PreloadData.h"
#include "Runtime/Assets/UnusedAssetsScriptingHooks.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
// The options the reference walk runs with.
constexpr UInt32 kReferenceWalkOptions = kReferenceWalkForUnusedAssets | kBuildCurrentTypeTree;

// Parent and children are both reported, so reaching one transform leads step by step to its whole
// hierarchy. The services are optional, and a missing one just leaves its side out.
void MarkHierarchyNeighbours(Kyvex::Component& transform, GenerateIDFunctor& collector)
{
    const HierarchyServices& hierarchy = GetHierarchyServices();
    if (hierarchy.getChildCount && hierarchy.getChild)
    {
        const int count = hierarchy.getChildCount(transform);
        for (int i = 0; i < count; ++i)
        {
            if (Kyvex::Component* child = hierarchy.getChild(transform, i))
                collector.GenerateInstanceID(child->GetInstanceID(), 0);
        }
    }
    if (hierarchy.getParent)
    {
        if (Kyvex::Component* parent = hierarchy.getParent(transform))
            collector.GenerateInstanceID(parent->GetInstanceID(), 0);
    }
}
}

// Objects of these classes are still marked as reached, but their own references are not followed.
bool IsNeverTraversedClass(int classID)
{
    switch (classID)
    {
    case kClassID_Texture:
    case kClassID_Texture2D:
    case kClassID_Mesh:
    case kClassID_TagManager:
    case kClassID_RenderTexture:
    case kClassID_Cubemap:
    case kClassID_MonoScript:
    case kClassID_Texture3D:
    case kClassID_AssetBundle:
    case kClassID_ResourceManager:
    case kClassID_NetworkManager:
    case PreloadData::kClassID:
    case kClassID_WebCamTexture:
    case kClassID_SparseTexture:
        return true;
    default:
        return false;
    }
}

bool IsNeverUnloadedClass(int classID)
{
    return classID == kClassID_AssetBundle;
}

GenericSlowGarbageCollector::GenericSlowGarbageCollector(UnusedAssetsCollectionState& state)
    : m_State(state),
      m_WorkStack(kMemTempAlloc),
      m_Transfer(kReferenceWalkOptions, false),
      m_FollowScriptReferences(state.includeScriptReferences &&
                               GetUnusedAssetsScriptingHooks().CanFollowScriptReferences())
{
    // With this object as the functor, each reference the transfer meets arrives in
    // GenerateInstanceID.
    m_Transfer.SetGenerateIDFunctor(this);
}

SInt32 GenericSlowGarbageCollector::GenerateInstanceID(SInt32 instanceID, UInt32)
{
    Mark(instanceID);
    // Returning the ID unchanged means the walk only observes references and does not remap them.
    return instanceID;
}

void GenericSlowGarbageCollector::Mark(SInt32 instanceID)
{
    uint32_t index;
    // Zero is an empty reference. An ID not in the mapping is either no candidate or was reached
    // before, which is also what ends cycles: in A to B to A, the second visit to A stops here.
    if (instanceID == 0 || !m_State.mapping.Find(instanceID, index))
        return;
    UnusedAssetCandidate& candidate = m_State.candidates[index];
    if (candidate.IsReached())
        return;
    candidate.flags |= UnusedAssetCandidate::kReached;
    // Only unreached candidates stay in the mapping.
    m_State.mapping.Erase(instanceID);
    if (IsNeverTraversedClass(candidate.ClassID()))
        return;
    if (m_MarkIntoRoots)
        m_State.roots.push_back(index);
    else
        m_WorkStack.push_back(index);
}

void GenericSlowGarbageCollector::MarkManagers()
{
    // While this is set, Mark appends to the root list instead of the work stack. Managers of a
    // never-traversed class are marked but do not become roots.
    m_MarkIntoRoots = true;
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
    {
        if (Object* manager = context.GetManager(slot))
            Mark(manager->GetInstanceID());
    }
    m_MarkIntoRoots = false;
}

void GenericSlowGarbageCollector::MarkFromRoots()
{
    const UnusedAssetsScriptingHooks& hooks = GetUnusedAssetsScriptingHooks();
    if (m_FollowScriptReferences)
    {
        m_Liveness = hooks.beginLiveness(m_State.candidates.size(), MarkReachedFromScripts, this);
        // Objects found from the statics go to the work stack and are handled with the first drain
        // below.
        hooks.livenessFromStatics(m_Liveness);
    }

    // Roots are taken from the end: managers first, the last slot first.
    // Marking only ever adds to the work stack, so the root list stays as it is.
    for (size_t next = m_State.roots.size(); next-- > 0;)
    {
        Traverse(m_State.roots[next]);
        DrainWorkStack();
    }
    DrainWorkStack();  // what the statics reached when there are no roots

    if (m_FollowScriptReferences)
    {
        // Ended only after the last drain, since script components taken from the stack still use
        // this liveness state.
        hooks.finishLiveness(m_Liveness);
        m_Liveness = nullptr;
    }
}

void GenericSlowGarbageCollector::DrainWorkStack()
{
    // An explicit stack replaces recursion, so a long chain of references does not deepen the call
    // stack. The index is popped before Traverse because Traverse pushes new ones on top.
    while (!m_WorkStack.empty())
    {
        const uint32_t index = m_WorkStack.back();
        m_WorkStack.pop_back();
        Traverse(index);
    }
}

void GenericSlowGarbageCollector::MarkReachedFromScripts(int instanceID, void* collector)
{
    static_cast<GenericSlowGarbageCollector*>(collector)->Mark(instanceID);
}

void GenericSlowGarbageCollector::Traverse(uint32_t index)
{
    const UnusedAssetCandidate candidate = m_State.candidates[index];
    Object& object = *candidate.object;
    switch (candidate.ClassID())
    {
    case kClassID_GameObject:
        // A scene game object is not walked: its components are roots themselves.
        if (candidate.IsPersistent())
            static_cast<Kyvex::GameObject&>(object).ReportComponentsToCollector(*this);
        return;
    case kClassID_Transform:
    {
        auto& transform = static_cast<Kyvex::Component&>(object);
        // Only a persistent transform leads to its game object; for a scene transform just the
        // hierarchy is followed.
        if (candidate.IsPersistent())
            transform.ReportGameObjectToCollector(*this);
        MarkHierarchyNeighbours(transform, *this);
        return;
    }
    case kClassID_MonoBehaviour:
        if (candidate.IsPersistent())
            static_cast<Kyvex::Component&>(object).ReportGameObjectToCollector(*this);
        // When scripts are followed, the liveness walk takes the place of the transfer at the end;
        // otherwise the component is walked like any other object.
        if (TraverseScriptComponent(candidate))
            return;
        break;
    default:
        break;
    }
    object.TransferRemapPPtrs(m_Transfer);
}

bool GenericSlowGarbageCollector::TraverseScriptComponent(const UnusedAssetCandidate& candidate)
{
    if (!m_FollowScriptReferences)
        return false;
    const UnusedAssetsScriptingHooks& hooks = GetUnusedAssetsScriptingHooks();
    // The script's own asset is marked by ID here, in addition to whatever the liveness walk
    // reports through MarkReachedFromScripts.
    if (hooks.getScriptInstanceID)
        Mark(hooks.getScriptInstanceID(*candidate.object));
    hooks.livenessFromBehaviour(m_Liveness, *candidate.object);
    return true;
}
