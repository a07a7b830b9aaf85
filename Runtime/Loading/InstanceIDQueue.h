#pragma once
// InstanceIDQueue: the integration queue of a load operation. The loading
// thread appends the instance IDs of the objects it has read; the main thread
// pops them one at a time and integrates each.
// Threading: one producer and one consumer thread; a short lock guards it.
#include <deque>
#include <mutex>

#include "Runtime/Serialize/SerializeTypes.h"

class InstanceIDQueue
{
public:
    void Push(SInt32 instanceID)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_IDs.push_back(instanceID);
    }
    bool Pop(SInt32& instanceID)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_IDs.empty())
            return false;
        instanceID = m_IDs.front();
        m_IDs.pop_front();
        return true;
    }
    bool Empty() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_IDs.empty();
    }

private:
    mutable std::mutex m_Lock;
    std::deque<SInt32> m_IDs;
};
