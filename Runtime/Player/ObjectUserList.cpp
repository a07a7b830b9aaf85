/*
 * Links are made by appending at a known position and broken through RemoveEntry, which repairs
 * the position held by the moved entry's counterpart. Both Clear methods rely on that repair, so
 * stored positions stay usable between calls.
 */
#include "Runtime/Player/ObjectUserList.h"

#include <algorithm>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"

// Drops this side only; the caller handles the removed entry's counterpart. With five entries,
// removing 1 moves entry 4 there and sets its counterpart's index to 1.
void ObjectUserList::RemoveEntry(int index)
{
    const int last = static_cast<int>(m_Entries.size()) - 1;
    if (index != last)
    {
        const Entry moved = m_Entries[last];
        m_Entries[index] = moved;
        if (moved.index == -1)
            static_cast<ObjectUserNode*>(moved.other)->m_Index = index;
        else
            static_cast<ObjectUserList*>(moved.other)->m_Entries[moved.index].index = index;
    }
    m_Entries.pop_back();
}

void ObjectUserList::AddUser(ObjectUserList& a, ObjectUserList& b)
{
    // Sizes 3 and 5 give a[3] = {&b, 5} and b[5] = {&a, 3}.
    const int sizeA = static_cast<int>(a.m_Entries.size());
    const int sizeB = static_cast<int>(b.m_Entries.size());
    a.Append(&b, sizeB);
    b.Append(&a, sizeA);
}

void ObjectUserList::Clear()
{
    for (const Entry& entry : m_Entries)
    {
        if (entry.index == -1)
        {
            ObjectUserNode* node = static_cast<ObjectUserNode*>(entry.other);
            node->m_Target = nullptr;
            node->m_Index = -1;
        }
        else
        {
            // Our entries stay in place during the loop, since this call may rewrite an index in
            // them when two lists share several links.
            static_cast<ObjectUserList*>(entry.other)->RemoveEntry(entry.index);
        }
    }
    m_Entries.clear();
    m_Entries.shrink_to_fit();
}

void ObjectUserList::SendMessage(const MessageIdentifier& message)
{
    MessageData data;
    size_t remaining = m_Entries.size();
    while (remaining > 0)
    {
        Kyvex::SendMessageToObject(*m_Entries[remaining - 1].other->m_Owner, message, data);
        // If five entries shrink to two during the first send, index 1 is next.
        remaining = std::min(m_Entries.size(), remaining - 1);
    }
}

void ObjectUserNode::SetTarget(ObjectUserList& list)
{
    // Must precede reading the size, which shrinks when relinking to the same list.
    Clear();
    m_Target = &list;
    m_Index = static_cast<int>(list.m_Entries.size());
    list.Append(this, -1);
}

void ObjectUserNode::Clear()
{
    if (m_Target == nullptr)
        return;
    m_Target->RemoveEntry(m_Index);
    m_Target = nullptr;
    m_Index = -1;
}
