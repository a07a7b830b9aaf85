/*
 * Keeps a particle system's stored settings and modules, its playing state and its place in the
 * manager's list, and fills in render-time colours, sizes and sheet frames. Loading reads the data
 * and awakening may start the system; Play then lists it with the manager, whose frame update
 * drives it from there. Stop merely raises flags, while Clear and Deactivate empty the buffers as
 * well. The flags in m_State tie these together: needRestart makes the next Play begin a fresh
 * cycle, and stopEmitting lets the system end once it is empty.
 */
#include "Runtime/Particles/ParticleSystem.h"

#include <algorithm>
#include <string>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Renderers/Renderer.h"

namespace
{
// The capacity reserved on listing never goes beyond this many particles.
constexpr float kMaxReservedParticles = 50000.0f;
}

namespace ParticleSystemDetail
{
// The mesh messages rebuild or drop the shape's mesh data, which a running
// update job may be reading: the frame's jobs finish first.
void OnMeshModified(Object* receiver, int, MessageData&)
{
    ParticleSystemSyncJobs();
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().BuildMeshCache();
}

void OnMeshDeleted(Object* receiver, int, MessageData&)
{
    ParticleSystemSyncJobs();
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().DidDeleteMesh();
}
} // namespace ParticleSystemDetail

ParticleSystem::ParticleSystem(MemLabelIdentifier label, int mode) : Component(label, mode) {}

ParticleSystem::~ParticleSystem()
{
    // This body runs before the members are destroyed, so if the system is still listed, Remove
    // waits for a running job while the buffers that job uses still exist.
    RemoveFromManager();
}

void ParticleSystem::RegisterClass()
{
    RegisterClassAfterBase<ParticleSystem, Kyvex::Component>("ParticleSystem", false);
}

void ParticleSystem::InitializeClass()
{
    CreateParticleSystemManager();
    // Both handlers are registered under this class's ID, which is what lets them cast the
    // receiver to ParticleSystem without a check.
    RegisterMessageCallback(kClassID, kOnDidModifyMesh, ParticleSystemDetail::OnMeshModified, 0);
    RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, ParticleSystemDetail::OnMeshDeleted, Mesh::kClassID);
}

void ParticleSystem::CleanupBeforeDestroy()
{
    m_ShapeModule.LeaveMeshUserList();
    Component::CleanupBeforeDestroy();
}

void ParticleSystem::CleanupClass()
{
    DestroyParticleSystemManager();
}

// One function serves reading and writing. Clamp and the CheckConsistency calls directly follow
// the transfer of the data they belong to, so they have run by the time the procedural test at the
// end looks at the modules.
template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Settings.lengthInSec, "lengthInSec");
    transfer.Transfer(m_Settings.startDelay, "startDelay");
    transfer.Transfer(m_Settings.speed, "speed");
    transfer.Transfer(m_Settings.randomSeed, "randomSeed");
    transfer.Transfer(m_Settings.looping, "looping");
    transfer.Transfer(m_Settings.prewarm, "prewarm");
    transfer.Transfer(m_Settings.playOnAwake, "playOnAwake");
    transfer.Transfer(m_Settings.moveWithTransform, "moveWithTransform");
    transfer.Align();
    m_Settings.Clamp();

    transfer.Transfer(m_InitialModule, "InitialModule");
    m_InitialModule.CheckConsistency();
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    m_ShapeModule.CheckConsistency();
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    m_EmissionModule.CheckConsistency();
    transfer.Transfer(m_SizeModule, "SizeModule");
    transfer.Transfer(m_RotationModule, "RotationModule");
    transfer.Transfer(m_ColorModule, "ColorModule");
    transfer.Transfer(m_UVModule, "UVModule");
    m_UVModule.CheckConsistency();
    transfer.Transfer(m_VelocityModule, "VelocityModule");
    transfer.Transfer(m_ForceModule, "ForceModule");
    transfer.Transfer(m_ExternalForcesModule, "ExternalForcesModule");
    transfer.Transfer(m_ClampVelocityModule, "ClampVelocityModule");
    m_ClampVelocityModule.CheckConsistency();
    transfer.Transfer(m_SizeBySpeedModule, "SizeBySpeedModule");
    m_SizeBySpeedModule.CheckConsistency();
    transfer.Transfer(m_RotationBySpeedModule, "RotationBySpeedModule");
    m_RotationBySpeedModule.CheckConsistency();
    transfer.Transfer(m_ColorBySpeedModule, "ColorBySpeedModule");
    m_ColorBySpeedModule.CheckConsistency();
    transfer.Transfer(m_CollisionModule, "CollisionModule");
    m_CollisionModule.CheckConsistency();
    transfer.Transfer(m_SubModule, "SubModule");

    if (transfer.IsReading())
    {
        // The answer is cached for IsProcedural, so it has to be computed after the last module is
        // read. The invalidated mark keeps the system out of the analytic form until
        // AwakeAfterLoad or a restarting Play clears it.
        m_State.supportsProcedural = ComputeSupportsProcedural();
        m_State.proceduralInvalidated = true;
    }
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ParticleSystem)

bool ParticleSystem::HasActiveGameObject() const
{
    const Kyvex::GameObject* gameObject = GetGameObject();
    return gameObject && gameObject->IsActive();
}

Matrix4x4f ParticleSystem::EmissionMatrix() const
{
    // With moveWithTransform the particles live in the emitter's own frame and need no conversion;
    // otherwise they are born through the emitter's current matrix.
    return m_Settings.moveWithTransform ? Matrix4x4f() : m_State.localToWorld;
}

void ParticleSystem::AwakeAfterLoad(int mode)
{
    // The seed and the shape are set up even for an inactive object or a load from code; the
    // matrices, play on awake and the listing below are skipped for those.
    m_InitialModule.ResetSeed(m_Settings);
    m_ShapeModule.AwakeFromLoad(*this, m_Settings);
    if (!HasActiveGameObject() || mode == kDidLoadFromCode)
        return;
    if (auto* transform = static_cast<Transform*>(GetGameObject()->QueryTransform()))
    {
        m_State.localToWorld = transform->GetLocalToWorldMatrixNoScale();
        // The inverse is written into worldToLocal, so the two matrices are refreshed as a pair.
        m_State.localToWorld.InvertAffine(m_State.worldToLocal);
    }
    m_State.proceduralInvalidated = false;
    // Awake mode 16 lies outside what play on awake covers.
    if (IsInPlayMode() && mode != 16 && m_Settings.playOnAwake)
        Play(true);
    // Covers a system that was already playing or holds particles without a Play here. After a
    // Play that has listed it, the second call returns at once because managerIndex is set.
    if (GetParticleCount() > 0 || m_State.playing)
        AddToManager();
}

void ParticleSystem::Deactivate(int mode)
{
    // The frame's job may still be writing the particles.
    ParticleSystemSyncJobs();
    m_State.needRestart = true;
    // Must be set before Clear, which ends playing and leaves the manager's list only for a system
    // that has stopped emitting.
    m_State.stopEmitting = true;
    Clear(false);
    RemoveFromManager();
}

void ParticleSystem::EnsureRenderer()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    // An existing renderer is left untouched, so this can be called repeatedly without adding a
    // second one.
    if (!gameObject || gameObject->QueryComponentOfClass(kRendererClassID))
        return;
    std::string error;
    Kyvex::Component* added = AddComponentWithRequirements(*gameObject, kRendererClassID, nullptr, &error);
    if (!error.empty())
    {
        ObjectLog(kObjectLogPlain, ObjectFormat("%s", error.c_str()), GetInstanceID());
        return;
    }
    if (added && added->IsDerivedFromClassID(Renderer::kClassID))
    {
        auto* renderer = static_cast<Renderer*>(added);
        // Raises the slot count to at least one before slot 0 is written; a renderer that already
        // has more slots keeps them.
        renderer->SetMaterialCount(std::max(renderer->GetMaterialCount(), 1));
        renderer->SetMaterialUnchecked(0, 0);
    }
}

void ParticleSystem::Play(bool allowPrewarm)
{
    if (!HasActiveGameObject())
        return;
    ParticleSystemRuntimeState& s = m_State;
    // A sub-emitter is fed by its parent's requests, so it is just marked as playing and listed.
    // It skips the start delay, the prewarm and the cycle reset, and a second Play while it plays
    // changes nothing.
    if (s.isSubEmitter)
    {
        if (s.playing)
            return;
        s.playing = true;
        s.needRestart = true;
        AddToManager();
        return;
    }

    s.stopEmitting = false;
    s.playing = true;
    s.firstUpdate = true;
    // Without needRestart, Play resumes: the cycle time, loop count and emission carry go on from
    // where they were.
    if (s.needRestart)
    {
        // The start delay is loaded only when prewarm is off. With prewarm on, the simulation also
        // needs the caller's consent and a looping system.
        if (m_Settings.prewarm)
        {
            if (allowPrewarm && m_Settings.looping)
                Simulate(0.0f, true);
        }
        else
        {
            s.startDelayRemaining = m_Settings.startDelay;
        }
        // These resets come after Simulate on purpose: the prewarmed particles stay, but the cycle
        // time, loop count, backlog and carry it leaves behind are replaced by those of a new
        // cycle.
        s.timeInCycle = 0.0f;
        s.loopCount = 0;
        s.accumulatedTime = 0.0f;
        s.emitSpacing = s.emitCarry = 0.0f;
        s.proceduralInvalidated = false;
        s.playing = true;
    }
    // An unseen procedural system goes back to sleep instead of being listed. The test depends on
    // proceduralInvalidated, which a restart has just cleared above.
    if (s.culled && IsProcedural())
    {
        Cull();
        return;
    }
    AddToManager();
}

// The system stays listed and playing, so live particles keep ageing; the manager's EndUpdateAll
// takes it off the list once the count reaches zero.
void ParticleSystem::Stop()
{
    m_State.needRestart = true;
    m_State.stopEmitting = true;
}

void ParticleSystem::Clear(bool refresh)
{
    m_Particles.SetSize(0);
    m_Staging.SetSize(0);
    m_State.emissionBatches.clear();
    // With no particles left a stopping system has nothing to wait for and ends here. One that is
    // still emitting stays listed and fills up again.
    if (m_State.stopEmitting)
    {
        m_State.playing = false;
        RemoveFromManager();
    }
    if (refresh)
    {
        UpdateBounds(m_Particles);
        PostUpdate(false);
    }
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    Kyvex::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr
               ? static_cast<ParticleSystemRenderer*>(gameObject->QueryComponentOfClass(kRendererClassID))
               : nullptr;
}

bool ParticleSystem::IsProcedural() const
{
    // Stretched quads need each particle's own velocity.
    const ParticleSystemRenderer* renderer = GetRenderer();
    if (renderer != nullptr && renderer->GetRenderMode() == kParticleRenderStretched)
        return false;
    // Reads the cached flag and does not examine the modules again.
    return m_State.supportsProcedural && !m_State.proceduralInvalidated;
}

// Asks whether a particle's motion can be computed from its age alone. Emission over distance,
// collisions, external forces and the by-speed or clamping modules depend on the path taken, so
// they rule it out. A curve counts only while its module is enabled: a velocity module with one
// axis that cannot be segmented fails the test when on and passes when off.
bool ParticleSystem::ComputeSupportsProcedural() const
{
    auto minMaxStateBelow2 = [](const MinMaxCurve& curve) {
        return curve.minMaxState == kMinMaxScalar || curve.minMaxState == kMinMaxCurve;
    };
    auto segmentable = [](const MinMaxCurve& a, const MinMaxCurve& b, const MinMaxCurve& c) {
        return a.CanBeSegmented() && b.CanBeSegmented() && c.CanBeSegmented();
    };
    return m_Settings.moveWithTransform && minMaxStateBelow2(m_InitialModule.startLifetime) &&
           m_EmissionModule.m_Type != kEmissionOverDistance && !m_ExternalForcesModule.enabled &&
           !m_ClampVelocityModule.enabled && !m_RotationBySpeedModule.enabled && !m_CollisionModule.enabled &&
           !m_SubModule.enabled && (!m_RotationModule.enabled || m_RotationModule.curve.CanBeSegmented()) &&
           (!m_VelocityModule.enabled ||
            segmentable(m_VelocityModule.x, m_VelocityModule.y, m_VelocityModule.z)) &&
           (!m_ForceModule.enabled ||
            (segmentable(m_ForceModule.x, m_ForceModule.y, m_ForceModule.z) && !m_ForceModule.randomizePerFrame));
}

void ParticleSystem::EnsureAxisOfRotation()
{
    // The staging buffer gets the same optional data as the main one, because its particles are
    // later merged there.
    m_Particles.SetUsesAxisOfRotation();
    m_Staging.SetUsesAxisOfRotation();
}

void ParticleSystem::EnsureAngularVelocity()
{
    m_Particles.SetUsesAngularVelocity();
    m_Staging.SetUsesAngularVelocity();
}

void ParticleSystem::GetUVTiles(int& tilesX, int& tilesY) const
{
    // One tile each way is the answer while the texture-sheet module is off.
    tilesX = tilesY = 1;
    if (m_UVModule.enabled)
        m_UVModule.GetTiles(tilesX, tilesY);
}

void ParticleSystem::EvaluateRenderData(const ParticleBuffer& buffer, ParticleRenderArrays& arrays, size_t from,
                                        size_t to) const
{
    // The start values are copied first because the modules work in place on the output: colour by
    // age, then colour by speed on top of it, and size likewise. The buffer itself is not changed.
    std::copy(buffer.color.begin() + from, buffer.color.begin() + to, arrays.color.begin() + from);
    std::copy(buffer.size.begin() + from, buffer.size.begin() + to, arrays.size.begin() + from);
    if (m_ColorModule.enabled)
        m_ColorModule.Update(buffer, arrays.color.data(), from, to);
    if (m_ColorBySpeedModule.enabled)
        m_ColorBySpeedModule.Update(buffer, arrays.color.data(), from, to);
    if (m_SizeModule.enabled)
        m_SizeModule.Evaluate(buffer, arrays.size.data(), from, to);
    if (m_SizeBySpeedModule.enabled)
        m_SizeBySpeedModule.Evaluate(buffer, arrays.size.data(), from, to);
    if (m_UVModule.enabled)
    {
        // Sized for the whole of arrays rather than for this range. With a count of 100, a first
        // call for [0, 40) makes 100 entries, and a later call for [40, 100) finds its room ready.
        if (arrays.sheetFrame.empty())
            arrays.sheetFrame.resize_initialized(std::max(arrays.count, to), 0.0f);
        m_UVModule.Evaluate(buffer, arrays.sheetFrame.data(), from, to);
    }
    else if (!arrays.sheetFrame.empty())
    {
        // An array that already exists may hold frames written earlier, so this range is zeroed;
        // entries outside it are left alone.
        std::fill(arrays.sheetFrame.begin() + from, arrays.sheetFrame.begin() + to, 0.0f);
    }
}

size_t ParticleSystem::EstimateMaxParticles() const
{
    const float lifetime = m_InitialModule.startLifetime.GetMax();
    const float rate = m_EmissionModule.rate.GetMax();
    // Limited as a float first: an infinite or NaN product has no integer.
    const float product = lifetime * rate;
    // A rate of 10 per second and a lifetime of 5 s give 50. NaN fails the comparison and gives 0;
    // infinity gives 50000.
    const size_t base = size_t(product > 0.0f ? std::min(product, kMaxReservedParticles) : 0.0f);
    size_t largestRun = 0;
    const int bursts = std::min<int>(m_EmissionModule.m_BurstCount, EmissionData::kMaxBursts);
    for (int i = 0; i < bursts; ++i)
    {
        const float* times = m_EmissionModule.burstTimes;
        size_t run = m_EmissionModule.burstCounts[i];
        // Adds the later bursts that fire while burst i's particles are still alive, stopping at
        // the first out of reach, which relies on ascending times. With a lifetime of 2 s and
        // bursts of 30, 20 and 40 at 0, 1 and 5 s, the runs are 50, 20 and 40, so 50 is kept.
        for (int j = i + 1; j < bursts && times[j] <= times[i] + lifetime; ++j)
            run += m_EmissionModule.burstCounts[j];
        largestRun = std::max(largestRun, run);
    }
    return base + largestRun;
}

void ParticleSystem::AddToManager()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (managerIndex >= 0 || !manager)
        return;
    manager->Add(*this);
    // The estimate is limited again because the bursts are added after its own limit. An estimate
    // of 100 with a module capacity of 1000 reserves 100.
    const size_t capacity = std::min<size_t>(EstimateMaxParticles(), size_t(kMaxReservedParticles));
    m_Particles.Reserve(std::min<size_t>(m_InitialModule.Capacity(), capacity));
}

void ParticleSystem::RemoveFromManager()
{
    // Remove ignores a system that is not listed, so callers need not check; once the manager is
    // destroyed nothing happens.
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->Remove(*this);
}
