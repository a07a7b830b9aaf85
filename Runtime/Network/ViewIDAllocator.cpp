#include "Runtime/Network/ViewIDAllocator.h"

#include <algorithm>

void ViewIDAllocator::Reset(int batchSize, int minimumFree, int serverPlayer, int ownPlayer)
{
    m_BatchOwners.clear();
    m_OwnBatches.clear();
    m_FreeRanges.clear();
    m_OutstandingRequests = 0;
    m_BatchSize = batchSize;
    m_MinimumFree = minimumFree;
    m_ServerPlayer = serverPlayer;
    m_OwnPlayer = ownPlayer;
}

int ViewIDAllocator::AllocateBatch(int player)
{
    m_BatchOwners.push_back(player);
    return static_cast<int>(m_BatchOwners.size()) - 1;
}

void ViewIDAllocator::AddOwnBatch(int batch)
{
    m_OwnBatches.push_back(batch);
    m_FreeRanges.emplace_back(static_cast<uint32_t>(batch) * static_cast<uint32_t>(m_BatchSize), m_BatchSize);
}

int ViewIDAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.IsScene())
        return m_ServerPlayer;
    const int64_t batch = m_BatchSize != 0 ? static_cast<int64_t>(viewID.id) / m_BatchSize : 0;
    if (m_OwnBatches.empty())
        return batch >= 0 && batch < static_cast<int64_t>(m_BatchOwners.size()) ? m_BatchOwners[static_cast<size_t>(batch)]
                                                                                : -1;
    const bool own = std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end();
    return own ? m_OwnPlayer : m_ServerPlayer;
}
