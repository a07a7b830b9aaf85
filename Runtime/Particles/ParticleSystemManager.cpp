/*
 * Runs the frame update of the listed particle systems in two halves. BeginUpdateAll prepares each
 * system on the main thread, shares out the collision budget and starts one job per system;
 * EndUpdateAll waits for them, delivers collision messages and drops systems that have finished.
 * Between the halves m_UpdateInFlight says that jobs may still be using the systems, and SyncJobs
 * is the one place that waits and then runs their finishing step. The list has no fixed order:
 * each system stores its own position, which Add and Remove keep up to date.
 */
#include "Runtime/Particles/ParticleSystemManager.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
// Null before CreateParticleSystemManager and after DestroyParticleSystemManager; the free
// functions at the end of the file do nothing then.
std::unique_ptr<ParticleSystemManager> gManager;

// Job lists up to this length stay on the stack.
constexpr size_t kStackJobs = 124;

void RunUpdateJob(void* system)
{
    static_cast<ParticleSystem*>(system)->UpdateJob();
}

float CurrentDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? time->GetDeltaTime() : 0.0f;
}

// Largest first, so that the longest jobs start first; ties keep list order
// (the order does not change any result, only how the work is spread).
void SortBySize(JobFunctionAndData* jobs, size_t count)
{
    std::stable_sort(jobs, jobs + count, [](const JobFunctionAndData& a, const JobFunctionAndData& b) {
        return static_cast<ParticleSystem*>(a.userData)->GetParticleCount() >
               static_cast<ParticleSystem*>(b.userData)->GetParticleCount();
    });
}

void Schedule(JobFence& fence, JobFunctionAndData* jobs, size_t count, int flags)
{
    if (count == 0)
        return;
    if (!IsJobSchedulerCreated())
    {
        // No scheduler (a tool, a test): the jobs run here, in order.
        for (size_t i = 0; i < count; ++i)
            jobs[i].function(jobs[i].userData);
        // The fence is not touched on this path, nor for an empty list. The HasGroup tests before
        // each wait account for that.
        return;
    }
    ScheduleDifferentJobsConcurrentNoDepends(fence, jobs, uint32_t(count), flags);
}

// The countdown is part of the answer, so within a frame this must be asked before
// DistributeCollisionBudget moves the countdowns on.
bool CollidesWithTheWorld(ParticleSystem& system)
{
    const CollisionModule& collision = system.GetCollisionModule();
    return system.HasActiveGameObject() && collision.enabled && collision.type != 0 &&
           system.collisionCountdown == 0;
}

// One "OnParticleCollision" pair to deliver: the system and the body it hit,
// by instance ID, so that a handler that destroys either is noticed.
struct CollisionMessage
{
    int systemID;
    int bodyID;
};

// The ID may name a game object or one of its components; a component leads to its owner. Null
// when the object is gone or is neither.
Kyvex::GameObject* BodyGameObject(int bodyID)
{
    Object* object = FindLoadedObject(bodyID);
    if (!object)
        return nullptr;
    if (auto* gameObject = dynamic_cast<Kyvex::GameObject*>(object))
        return gameObject;
    auto* component = dynamic_cast<Kyvex::Component*>(object);
    return component ? component->GetGameObject() : nullptr;
}

// Every body of the frame's events once, in body order.
void CollectCollisionMessages(ParticleSystem& system, std::vector<CollisionMessage>& out)
{
    ParticleBuffer& buffer = system.GetParticles();
    // Reads the list that is not current, so the caller must swap the lists first to get the
    // events of the frame just finished.
    const dynamic_array<ParticleCollisionEvent>& events =
        buffer.collisionEvents[1 - buffer.currentCollisionEventList];
    int lastHandled = -1;
    for (const ParticleCollisionEvent& event : events)
    {
        // Compares with the last reported body alone, so a body is reported once only when its
        // events stand together: bodies 7, 7, 9 give two messages, while 7, 9, 7 would give three.
        if (event.bodyInstanceID == lastHandled)
            continue;
        // One that does not resolve is looked up again at its next event.
        if (!BodyGameObject(event.bodyInstanceID))
            continue;
        out.push_back({system.GetInstanceID(), event.bodyInstanceID});
        lastHandled = event.bodyInstanceID;
    }
}

void Deliver(const CollisionMessage& message)
{
    // Both sides are looked up anew for each message, since the handlers of earlier messages may
    // have destroyed or deactivated them.
    auto* system = dynamic_cast<ParticleSystem*>(FindLoadedObject(message.systemID));
    if (!system || !system->HasActiveGameObject())
        return;
    Kyvex::GameObject* body = BodyGameObject(message.bodyID);
    if (!body)
        return;
    Kyvex::GameObject& own = *system->GetGameObject();
    // The IDs are taken before the first message goes out; afterwards the pointers may no longer
    // be valid and must not be used to ask for them.
    const int ownID = own.GetInstanceID();
    const int bodyID = body->GetInstanceID();
    MessageData toOwn = MessageData::ObjectOfClass(body, Kyvex::GameObject::kClassID);
    own.SendMessage(kOnParticleCollision, toOwn);
    // The first handler may have destroyed either object.
    auto* ownAfter = static_cast<Kyvex::GameObject*>(FindLoadedObject(ownID));
    auto* bodyAfter = dynamic_cast<Kyvex::GameObject*>(FindLoadedObject(bodyID));
    if (!ownAfter || !bodyAfter)
        return;
    MessageData toBody = MessageData::ObjectOfClass(ownAfter, Kyvex::GameObject::kClassID);
    bodyAfter->SendMessage(kOnParticleCollision, toBody);
}
} // namespace

ParticleSystemManager::ParticleSystemManager() : m_Systems(kMemParticles)
{
    m_Systems.reserve(32);
}

ParticleSystemManager::~ParticleSystemManager()
{
    // Jobs hold plain pointers to the listed systems, so they are waited for and finished while
    // the list still exists.
    SyncJobs();
}

void ParticleSystemManager::Add(ParticleSystem& system)
{
    if (system.managerIndex >= 0)
        return;
    // The index is taken before the push, when the size equals the position the system is about to
    // get.
    system.managerIndex = int32_t(m_Systems.size());
    m_Systems.push_back(&system);
}

void ParticleSystemManager::Remove(ParticleSystem& system)
{
    const int32_t index = system.managerIndex;
    if (index < 0)
        return;
    // The system's job may still be writing its particles, and the caller may be about to destroy
    // it.
    if (m_UpdateInFlight)
        SyncJobs();
    // The last system fills the gap, so removal takes constant time but changes the order.
    // Removing B from A, B, C, D leaves A, D, C, with D's index now 1.
    ParticleSystem* last = m_Systems.back();
    m_Systems[size_t(index)] = last;
    last->managerIndex = index;
    m_Systems.pop_back();
    // Has to come after the last system's index is written: when the removed system is itself the
    // last, that write touches the same field.
    system.managerIndex = -1;
}

void ParticleSystemManager::BeginUpdateAll()
{
    const float dt = CurrentDeltaTime();
    // Written as a negation so that a NaN delta time also leaves here.
    if (!(dt >= kMinDeltaTime))
        return;
    // A frame still in flight (no reader synced it) is finished first.
    SyncJobs();
    for (size_t i = 0; i < m_Systems.size();)
    {
        ParticleSystem& system = *m_Systems[i];
        if (system.HasActiveGameObject())
        {
            system.GetState().inThreadedUpdate = true;
            system.PreUpdate(false, dt);
            ++i;
        }
        else
        {
            // The last system moves into position i and is prepared next.
            system.RemoveFromManager();
        }
    }
    // Raised only after the preparation loop, so that a removal in the loop does not wait for jobs
    // that have not been started.
    m_UpdateInFlight = true;
    // The jobs read their collisionBudget, so it must be settled before any of them is scheduled.
    DistributeCollisionBudget();

    const size_t count = m_Systems.size();
    JobFunctionAndData stackJobs[kStackJobs];
    std::unique_ptr<JobFunctionAndData[]> heapJobs;
    JobFunctionAndData* jobs = stackJobs;
    if (count > kStackJobs)
    {
        heapJobs.reset(new JobFunctionAndData[count]);
        jobs = heapJobs.get();
    }
    // Collision systems fill the list from the front, the others from the back.
    size_t collisionCount = 0;
    size_t mainCount = 0;
    for (ParticleSystem* system : m_Systems)
    {
        // UpdateJob takes its time step from this field, so it is written before scheduling.
        system->jobDeltaTime = dt;
        if (system->GetCollisionModule().enabled)
            jobs[collisionCount++] = {&RunUpdateJob, system};
        else
            jobs[count - 1 - mainCount++] = {&RunUpdateJob, system};
    }
    JobFunctionAndData* mainJobs = jobs + collisionCount;
    // Filling from the back left these in reverse. For systems c0, m0, c1, m1, m2, with c
    // colliding, the array reads c0, c1, m2, m1, m0; reversing the tail restores m0, m1, m2, the
    // list order that the stable sort keeps for ties.
    std::reverse(mainJobs, mainJobs + mainCount);
    SortBySize(jobs, collisionCount);
    SortBySize(mainJobs, mainCount);

    Schedule(m_CollisionFence, jobs, collisionCount, 1);
    Schedule(m_MainFence, mainJobs, mainCount, 0);
    // Only the collision jobs are waited for here; the others may run on until SyncJobs.
    if (m_CollisionFence.HasGroup())
        SyncJobFence(m_CollisionFence);
}

void ParticleSystemManager::SyncJobs()
{
    if (!m_UpdateInFlight)
        return;
    if (m_CollisionFence.HasGroup())
        SyncJobFence(m_CollisionFence);
    if (m_MainFence.HasGroup())
        SyncJobFence(m_MainFence);
    // Every system whose job ran is finished, also when time was paused
    // since the jobs started: its sub-emissions and frame lists are due.
    m_UpdateInFlight = false;
    // The flag is already down, so a sync or removal from inside PostUpdate returns without
    // starting this loop again. Indexing with a fresh size each time allows for sub-emitter
    // targets that join the list meanwhile.
    for (size_t i = 0; i < m_Systems.size(); ++i)
        m_Systems[i]->PostUpdate(false);
}

void ParticleSystemManager::EndUpdateAll()
{
    SyncJobs();

    // The messages are gathered first and delivered afterwards: a handler may
    // deactivate or destroy any system, which changes the list and frees
    // event storage.
    std::vector<CollisionMessage> messages;
    for (ParticleSystem* system : m_Systems)
    {
        if (!system->HasActiveGameObject() || !system->GetCollisionModule().collisionMessages)
            continue;
        system->GetParticles().SwapCollisionEventLists();
        CollectCollisionMessages(*system, messages);
    }
    for (const CollisionMessage& message : messages)
        Deliver(message);

    // Runs after the handlers, on the list as they left it. The index stays put after a removal
    // because the last system has moved into that position.
    for (size_t i = 0; i < m_Systems.size();)
    {
        ParticleSystem& system = *m_Systems[i];
        ParticleSystemRuntimeState& state = system.GetState();
        if (system.GetParticleCount() == 0 && state.playing && state.stopEmitting)
        {
            state.playing = false;
            system.RemoveFromManager();
        }
        else
        {
            ++i;
        }
    }
}

void ParticleSystemManager::DistributeCollisionBudget()
{
    int limitedCount = 0;
    for (ParticleSystem* system : m_Systems)
    {
        const int quality = system->GetCollisionModule().quality;
        if (quality != system->lastCollisionQuality)
        {
            // Quality 2 collides on every fifth frame: the countdown runs 4, 3, 2, 1, 0, queries
            // at 0 and starts over at 4. With an interval of 0 it stays at 0, so the system is due
            // each frame.
            system->collisionFrameInterval = system->collisionCountdown = quality == 2 ? 4 : 0;
            system->lastCollisionQuality = quality;
        }
        system->collisionBudget = 0;
        if (CollidesWithTheWorld(*system))
        {
            // Quality 0 may query for each particle and takes nothing from the shared budget; the
            // other levels divide that budget below.
            if (quality == 0)
                system->collisionBudget = int32_t(std::min<size_t>(system->GetParticleCount(), INT32_MAX));
            else
                ++limitedCount;
        }
    }
    if (limitedCount > 0)
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        int64_t budget = quality && quality->GetCurrentIndex() >= 0 && quality->GetCurrentIndex() < quality->GetLevelCount()
                             ? quality->GetCurrent().particleRaycastBudget
                             : 0;
        const int64_t share = std::max<int64_t>(budget / limitedCount, 0);
        // The first pass gives equal shares, the second hands what is left to systems still short,
        // in list order. A budget of 100 for counts of 10, 50 and 60 has a share of 33: pass one
        // gives 10, 33 and 33 and leaves 24, pass two adds 0, 17 and 7, ending at 10, 50 and 40.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (ParticleSystem* system : m_Systems)
            {
                if (system->GetCollisionModule().quality == 0 || !CollidesWithTheWorld(*system))
                    continue;
                const int64_t count = int64_t(std::min<size_t>(system->GetParticleCount(), INT32_MAX));
                const int64_t more = pass == 0 ? std::min(share, count)
                                               : std::min(count - system->collisionBudget, budget);
                const int64_t given = std::max<int64_t>(more, 0);
                // Cannot overflow: the two passes together give at most count, which is limited to
                // INT32_MAX.
                system->collisionBudget += int32_t(given);
                budget = std::max<int64_t>(budget - given, 0);
            }
        }
    }
    // Last, because the passes above must all see the same countdown to agree on which systems are
    // due.
    for (ParticleSystem* system : m_Systems)
    {
        if (system->collisionCountdown == 0)
            system->collisionCountdown = system->collisionFrameInterval;
        else
            --system->collisionCountdown;
    }
}

ParticleSystemManager* GetParticleSystemManagerPtr()
{
    return gManager.get();
}

void CreateParticleSystemManager()
{
    gManager = std::make_unique<ParticleSystemManager>();
}

void DestroyParticleSystemManager()
{
    // The unique_ptr is emptied before the manager is deleted, so code reached from the
    // destructor's final sync already gets null from GetParticleSystemManagerPtr.
    gManager.reset();
}

void ParticleSystemBeginUpdateAll()
{
    if (gManager)
        gManager->BeginUpdateAll();
}

void ParticleSystemEndUpdateAll()
{
    if (gManager)
        gManager->EndUpdateAll();
}

void ParticleSystemUpdateAllImmediately()
{
    // With the halves back to back, the jobs are finished and the collision messages delivered
    // when this returns.
    ParticleSystemBeginUpdateAll();
    ParticleSystemEndUpdateAll();
}

void ParticleSystemSyncJobs()
{
    // For main-thread code about to touch data that an update job uses. It costs almost nothing
    // when no update is in flight; otherwise it finishes every listed system, not just the
    // caller's.
    if (gManager)
        gManager->SyncJobs();
}
