#pragma once
// Update lists: each manager keeps, per execution-order key (ascending), an
// active and a pending intrusive list of behaviours. A pass first moves the
// pending members to the end of the active lists, then calls each member of
// each key in order. The walk moves the active list to a temporary list and
// takes members from its front one by one, so members may enable, disable,
// add or remove one another (or themselves) during the pass: a member taken
// out before its turn is not called; a member added goes to the pending list
// and is first called in the next pass.
//
// Four global managers exist from the initialisation of class Behaviour to
// its clean-up. A manager owns its list heads, never the behaviours.
// Threading: main thread only.

#include <map>
#include <memory>

#include "Runtime/Objects/ListNode.h"

class Behaviour;

typedef ListNode<Behaviour> BehaviourListNode;

class BaseBehaviourManager
{
public:
    virtual ~BaseBehaviourManager() = default;
    virtual void Update() = 0;

    // Appends the node to the pending list of `key` (unlinking it first).
    void AddBehaviour(BehaviourListNode& node, int key);
    // Unlinks the node when linked.
    static void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }
    // Moves every key's pending members to the end of its active list.
    void IntegrateLists();

protected:
    typedef void (Behaviour::*UpdateOperation)();
    // The operation is a template argument so that each pass makes a plain
    // virtual call per member, not a call through a member pointer.
    template <UpdateOperation Operation>
    void CommonUpdate();

private:
    struct Lists
    {
        List<Behaviour> active;
        List<Behaviour> pending;
    };
    std::map<int, std::unique_ptr<Lists>> m_Lists;  // by execution-order key
};

// Calls Behaviour::Update.
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls Behaviour::FixedUpdate, in every fixed step.
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls Behaviour::LateUpdate.
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls Behaviour::Update, late in the frame.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
