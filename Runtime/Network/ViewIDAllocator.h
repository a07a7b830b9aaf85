#pragma once
// ViewIDAllocator: the batches of allocated view IDs. Batch b holds IDs
// b x size to b x size + size - 1. A server records which player owns each
// batch it handed out; a client keeps the batches it was given and the
// ranges of them still free.
// Threading: main thread only (the network manager's).
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Network/NetworkViewID.h"

class ViewIDAllocator
{
public:
    // Empties the batch lists and free ranges, clears the outstanding
    // requests and stores the four values.
    void Reset(int batchSize, int minimumFree, int serverPlayer, int ownPlayer);
    // Gives the next batch to `player`; returns its number.
    int AllocateBatch(int player);
    // A batch this peer was given: its IDs become free here.
    void AddOwnBatch(int batch);
    // The player owning the ID: the server for scene IDs; on a server the
    // batch's recorded owner (-1 past the last batch); on a client itself for
    // its own batches, else the server.
    int FindOwner(const NetworkViewID& viewID) const;

    int GetBatchSize() const { return m_BatchSize; }
    int GetMinimumFree() const { return m_MinimumFree; }
    int GetOutstandingRequests() const { return m_OutstandingRequests; }
    void DecrementOutstandingRequests() { --m_OutstandingRequests; }
    const std::vector<int>& GetOwnBatches() const { return m_OwnBatches; }
    const std::vector<int>& GetBatchOwners() const { return m_BatchOwners; }
    // (first ID, count) pairs still free to this peer.
    const std::vector<std::pair<uint32_t, int>>& GetFreeRanges() const { return m_FreeRanges; }

private:
    std::vector<int> m_BatchOwners;
    std::vector<int> m_OwnBatches;
    std::vector<std::pair<uint32_t, int>> m_FreeRanges;
    int m_BatchSize = 50;
    int m_MinimumFree = 100;
    int m_OutstandingRequests = 0;
    int m_OwnPlayer = -1;
    int m_ServerPlayer = 0;
};
