#include "Runtime/Objects/BehaviourManager.h"

#include "Runtime/Objects/Behaviour.h"

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int key)
{
    std::unique_ptr<Lists>& lists = m_Lists[key];
    if (!lists)
        lists = std::make_unique<Lists>();
    lists->pending.push_back(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& [key, lists] : m_Lists)
        lists->active.splice_back(lists->pending);
}

template <BaseBehaviourManager::UpdateOperation Operation>
void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    for (auto it = m_Lists.begin(); it != m_Lists.end();)
    {
        List<Behaviour>& active = it->second->active;
        List<Behaviour> running;
        running.splice_back(active);
        while (BehaviourListNode* node = running.front())
        {
            active.push_back(*node);
            (node->GetData()->*Operation)();
        }
        // The successor is looked up only now: a key added by a member is
        // visited when it sorts later.
        it = m_Lists.upper_bound(it->first);
    }
}

void BehaviourManager::Update() { CommonUpdate<&Behaviour::Update>(); }
void FixedBehaviourManager::Update() { CommonUpdate<&Behaviour::FixedUpdate>(); }
void LateBehaviourManager::Update() { CommonUpdate<&Behaviour::LateUpdate>(); }
void UpdateManager::Update() { CommonUpdate<&Behaviour::Update>(); }
