#pragma once
// Mutual "uses" links between objects, so that a used object (an animator
// controller, an avatar, a motion) can tell its users when it changes and
// either side can go away first without leaving a dangling link.
//
// An ObjectUserList holds entries linking it to other lists (both sides hold
// an entry) or to ObjectUserNodes (single links an object holds to at most
// one list). Every entry knows the position of its counterpart, so removal
// is constant time: entry i of list L points at a node whose target is L and
// index is i (entry index -1), or at entry `index` of another list, which
// points back at L, i. Removal moves the last entry into the hole; order is
// not kept.
//
// Both kinds begin with their owner object (not owned), which receives the
// messages. Main thread only. Destroying a list or node does not unlink it:
// owners call Clear first.

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/Object.h"

struct MessageIdentifier;
class ObjectUserList;

// What an entry points at: a list or a node, both led by their owner.
struct ObjectUserLink
{
    Object* m_Owner;
};

class ObjectUserNode : public ObjectUserLink
{
public:
    explicit ObjectUserNode(Object* owner) : ObjectUserLink{owner} {}

    // Links the node into `list`, dropping its previous link first.
    void SetTarget(ObjectUserList& list);
    void Clear();

    ObjectUserList* GetTarget() const { return m_Target; }
    int GetIndex() const { return m_Index; }

private:
    friend class ObjectUserList;
    ObjectUserList* m_Target = nullptr;
    int m_Index = -1;  // position of this node's entry in the target, -1 unlinked
};

class ObjectUserList : public ObjectUserLink
{
public:
    struct Entry
    {
        ObjectUserLink* other;
        int index;  // the counterpart entry's position in `other`, -1 when `other` is a node
    };

    ObjectUserList(Object* owner, MemLabelIdentifier label) : ObjectUserLink{owner}, m_Entries(label) {}

    // Links a and b both ways.
    static void AddUser(ObjectUserList& a, ObjectUserList& b);
    // Unlinks every entry (nodes become unlinked, other lists lose their
    // entry for this one) and frees the storage.
    void Clear();
    void Reserve(size_t count) { m_Entries.reserve(count); }
    // Sends the message (no data) to every linked owner whose class handles
    // it, last entry first. Receivers may unlink themselves or others
    // meanwhile; entries moved into positions already visited are skipped.
    void SendMessage(const MessageIdentifier& message);

    size_t size() const { return m_Entries.size(); }
    const Entry& operator[](size_t i) const { return m_Entries[i]; }

private:
    friend class ObjectUserNode;
    void Append(ObjectUserLink* other, int index) { m_Entries.push_back(Entry{other, index}); }
    void RemoveEntry(int index);

    dynamic_array<Entry, 8> m_Entries;
};
