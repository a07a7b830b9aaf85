#pragma once
// The broad phase: one proxy per fixture child in a dynamic tree of fat
// boxes, a buffer of the proxies that moved since the last pair update, and
// the update that turns them into new candidate pairs for the contact
// manager. Most steps move few proxies, because fat boxes absorb small
// motions. Single-threaded.

#include <algorithm>

#include "Runtime/Physics2D/World/DynamicTree.h"

struct b2Pair
{
    int proxyIdA; // the smaller id
    int proxyIdB;
};

class b2BroadPhase
{
public:
    enum
    {
        e_nullProxy = -1
    };

    b2BroadPhase();
    ~b2BroadPhase();
    b2BroadPhase(const b2BroadPhase&) = delete;
    b2BroadPhase& operator=(const b2BroadPhase&) = delete;

    // The new proxy is paired at the next update.
    int CreateProxy(const b2AABB& aabb, void* userData);
    void DestroyProxy(int proxyId);
    // Buffers the proxy for pairing only when its fat box had to change.
    void MoveProxy(int proxyId, const b2AABB& aabb, const b2Vec2& displacement);
    // The proxy is paired again at the next update.
    void TouchProxy(int proxyId);

    const b2AABB& GetFatAABB(int proxyId) const { return m_tree.GetFatAABB(proxyId); }
    void* GetUserData(int proxyId) const { return m_tree.GetUserData(proxyId); }
    bool TestOverlap(int proxyIdA, int proxyIdB) const;
    int GetProxyCount() const { return m_proxyCount; }
    // Proxies buffered for the next update (blanked entries included).
    int GetMoveCount() const { return m_moveCount; }
    const b2DynamicTree& GetTree() const { return m_tree; }

    // Calls callback->AddPair(userDataA, userDataB) once for every distinct
    // pair of overlapping fat boxes that involves a moved proxy, in
    // ascending order of (proxy id A, proxy id B), then empties the move
    // buffer.
    template <typename T>
    void UpdatePairs(T* callback);

    template <typename T>
    void Query(T* callback, const b2AABB& aabb) const { m_tree.Query(callback, aabb); }
    template <typename T>
    void RayCast(T* callback, const b2RayCastInput& input) const { m_tree.RayCast(callback, input); }

    // Tree walk callback of the pair update.
    bool QueryCallback(int proxyId);

private:
    void BufferMove(int proxyId);

    b2DynamicTree m_tree;
    int m_proxyCount;
    int* m_moveBuffer;
    int m_moveCapacity;
    int m_moveCount;
    b2Pair* m_pairBuffer;
    int m_pairCapacity;
    int m_pairCount;
    int m_queryProxyId;
};

inline bool b2PairLessThan(const b2Pair& pair1, const b2Pair& pair2)
{
    if (pair1.proxyIdA != pair2.proxyIdA)
        return pair1.proxyIdA < pair2.proxyIdA;
    return pair1.proxyIdB < pair2.proxyIdB;
}

template <typename T>
void b2BroadPhase::UpdatePairs(T* callback)
{
    m_pairCount = 0;
    for (int i = 0; i < m_moveCount; ++i)
    {
        m_queryProxyId = m_moveBuffer[i];
        if (m_queryProxyId == e_nullProxy)
            continue;
        m_tree.Query(this, m_tree.GetFatAABB(m_queryProxyId));
    }
    m_moveCount = 0;

    std::sort(m_pairBuffer, m_pairBuffer + m_pairCount, b2PairLessThan);

    int i = 0;
    while (i < m_pairCount)
    {
        const b2Pair& primary = m_pairBuffer[i];
        callback->AddPair(m_tree.GetUserData(primary.proxyIdA), m_tree.GetUserData(primary.proxyIdB));
        ++i;
        // A pair of two moved proxies is found twice: report it once.
        while (i < m_pairCount && m_pairBuffer[i].proxyIdA == primary.proxyIdA &&
               m_pairBuffer[i].proxyIdB == primary.proxyIdB)
            ++i;
    }
}
