/*
 * Records which proxies need pairing and collects the overlaps found for them. Creating, touching
 * or moving a proxy out of its fat box appends its id to the move buffer; UpdatePairs then queries
 * the tree per buffered id, and QueryCallback stores the hits for sorting and reporting. Both
 * buffers grow by doubling and keep their capacity between updates.
 */
#include "Runtime/Physics2D/World/BroadPhase.h"

#include <cstring>

namespace
{
constexpr int kInitialBufferCapacity = 16;

// Doubles a buffer of count used entries (new array, copy, free the old one).
template <typename T>
void Grow(T** buffer, int* capacity, int count)
{
    // Callers grow a full buffer, so count equals the old capacity: 16 entries are copied into
    // room for 32. The raw copy requires trivially copyable entries.
    T* old = *buffer;
    *capacity *= 2;
    *buffer = static_cast<T*>(b2Alloc(*capacity * sizeof(T)));
    std::memcpy(*buffer, old, count * sizeof(T));
    b2Free(old);
}
} // namespace

b2BroadPhase::b2BroadPhase()
    : m_proxyCount(0), m_moveCapacity(kInitialBufferCapacity), m_moveCount(0),
      m_pairCapacity(kInitialBufferCapacity), m_pairCount(0), m_queryProxyId(e_nullProxy)
{
    m_moveBuffer = static_cast<int*>(b2Alloc(m_moveCapacity * sizeof(int)));
    m_pairBuffer = static_cast<b2Pair*>(b2Alloc(m_pairCapacity * sizeof(b2Pair)));
}

b2BroadPhase::~b2BroadPhase()
{
    b2Free(m_moveBuffer);
    b2Free(m_pairBuffer);
}

int b2BroadPhase::CreateProxy(const b2AABB& aabb, void* userData)
{
    const int proxyId = m_tree.CreateProxy(aabb, userData);
    ++m_proxyCount;
    BufferMove(proxyId);
    return proxyId;
}

void b2BroadPhase::DestroyProxy(int proxyId)
{
    // Blank the id instead of closing the gap; UpdatePairs skips blanks. The scan does not stop at
    // the first match, because a proxy can be buffered more than once.
    for (int i = 0; i < m_moveCount; ++i)
    {
        if (m_moveBuffer[i] == proxyId)
            m_moveBuffer[i] = e_nullProxy;
    }
    --m_proxyCount;
    m_tree.DestroyProxy(proxyId);
}

void b2BroadPhase::MoveProxy(int proxyId, const b2AABB& aabb, const b2Vec2& displacement)
{
    if (m_tree.MoveProxy(proxyId, aabb, displacement))
        BufferMove(proxyId);
}

void b2BroadPhase::TouchProxy(int proxyId)
{
    BufferMove(proxyId);
}

bool b2BroadPhase::TestOverlap(int proxyIdA, int proxyIdB) const
{
    return b2TestOverlap(m_tree.GetFatAABB(proxyIdA), m_tree.GetFatAABB(proxyIdB));
}

void b2BroadPhase::BufferMove(int proxyId)
{
    if (m_moveCount == m_moveCapacity)
        Grow(&m_moveBuffer, &m_moveCapacity, m_moveCount);
    m_moveBuffer[m_moveCount++] = proxyId;
}

bool b2BroadPhase::QueryCallback(int proxyId)
{
    // A proxy's own fat box overlaps the queried one, so it would otherwise pair with itself.
    // Returning true continues the walk.
    if (proxyId == m_queryProxyId)
        return true;
    if (m_pairCount == m_pairCapacity)
        Grow(&m_pairBuffer, &m_pairCapacity, m_pairCount);
    // Ordering the ids makes both discoveries of a pair equal: 7 finding 3 and 3 finding 7 both
    // store (3,7), which sorting puts side by side for duplicate removal.
    m_pairBuffer[m_pairCount].proxyIdA = std::min(proxyId, m_queryProxyId);
    m_pairBuffer[m_pairCount].proxyIdB = std::max(proxyId, m_queryProxyId);
    ++m_pairCount;
    return true;
}
