#include "Runtime/Objects/Behaviour.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
const UInt32 kEnabledMetaFlags = 0x101;

BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;
}

BehaviourManager& GetBehaviourManager() { return *gBehaviourManager; }
FixedBehaviourManager& GetFixedBehaviourManager() { return *gFixedBehaviourManager; }
LateBehaviourManager& GetLateBehaviourManager() { return *gLateBehaviourManager; }
UpdateManager& GetUpdateManager() { return *gUpdateManager; }

void Behaviour::RegisterClass()
{
    RegisterClassAfterBase<Behaviour, Kyvex::Component>("Behaviour", true);
}

void Behaviour::InitializeClass()
{
    gBehaviourManager = new BehaviourManager();
    gFixedBehaviourManager = new FixedBehaviourManager();
    gLateBehaviourManager = new LateBehaviourManager();
    gUpdateManager = new UpdateManager();
}

void Behaviour::CleanupClass()
{
    delete gBehaviourManager;
    delete gFixedBehaviourManager;
    delete gLateBehaviourManager;
    delete gUpdateManager;
    gBehaviourManager = nullptr;
    gFixedBehaviourManager = nullptr;
    gLateBehaviourManager = nullptr;
    gUpdateManager = nullptr;
}

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kEnabledMetaFlags);
    transfer.Align();
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Behaviour)

bool Behaviour::IsGameObjectActive() const
{
    return GetGameObject() && GetGameObject()->IsActive();
}

void Behaviour::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    bool wanted = active && m_Enabled;
    if (wanted == m_IsAdded)
        return;
    m_IsAdded = wanted;  // the flag changes before the virtual runs
    if (wanted)
        AddToManager();
    else
        RemoveFromManager();
}

void Behaviour::AwakeAfterLoad(int mode)
{
    Kyvex::Component::AwakeAfterLoad(mode);
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::Deactivate(int mode)
{
    if (!m_IsAdded)
        return;
    m_IsAdded = false;
    RemoveFromManager();
}
