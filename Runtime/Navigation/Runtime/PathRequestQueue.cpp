/*
 * Holds one path request and searches it across several calls. submit fills the slot, advance
 * begins the search, continues it within the iteration budget and copies the finished path into
 * m_Result, and result hands the path out and empties the slot. An m_Id of 0 marks the slot as
 * free, and a status of 0 on a taken slot means that its search has not begun.
 */
#include "Runtime/Navigation/Runtime/PathRequestQueue.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Navigation/Runtime/NavAlloc.h"

dtPathRequestQueue::~dtPathRequestQueue()
{
    dtFree(m_Result);
    dtFreeNavMeshQuery(m_Query);
}

// m_NextId and the result buffer outlive a new initialize, so IDs handed out before it are not
// repeated at once.
bool dtPathRequestQueue::initialize(const dtNavMesh* mesh, int maxSearchNodes, int growthStep)
{
    dtFreeNavMeshQuery(m_Query);
    m_Mesh = mesh;
    // At least 1, because advance divides by it.
    m_GrowthStep = std::max(growthStep, 1);
    m_Query = dtAllocNavMeshQuery(mesh, maxSearchNodes);
    clear();
    return m_Query != nullptr;
}

void dtPathRequestQueue::clear()
{
    m_Id = 0;
    m_Status = 0;
    m_Count = 0;
    m_FramesFinal = 0;
}

int dtPathRequestQueue::submit(dtPolygonRef startRef, dtPolygonRef endRef, const float* startPos, const float* endPos,
                               const dtQueryFilter& filter)
{
    if (m_Id != 0 || !m_Query)
        return 0;
    m_Id = m_NextId;
    // Wraps to 1, so an ID is never 0 or negative.
    m_NextId = m_NextId == 0x7FFFFFFF ? 1 : m_NextId + 1;
    m_StartRef = startRef;
    m_EndRef = endRef;
    std::memcpy(m_StartPos, startPos, sizeof(m_StartPos));
    std::memcpy(m_EndPos, endPos, sizeof(m_EndPos));
    m_Filter = filter;
    m_Status = 0;
    m_Count = 0;
    m_FramesFinal = 0;
    return m_Id;
}

void dtPathRequestQueue::advance(int maxIterations, int* outUsed)
{
    int used = 0;
    if (m_Id != 0 && (m_Status == 0 || NavStatusInProgress(m_Status)))
    {
        if (m_Status == 0)
        {
            m_Status = m_Query->beginPathSearch(m_StartRef, m_EndRef, m_StartPos, m_EndPos, m_Filter);
            // Taken once, at the start, so a markStale during the search keeps its 0 until the
            // result is fetched.
            m_Stamp = uint32_t(m_Mesh->changeStamp());
        }
        if (NavStatusInProgress(m_Status))
            m_Status = m_Query->continuePathSearch(maxIterations, &used);
        if (NavStatusSucceeded(m_Status))
        {
            int length = 0;
            const NavStatus finished = m_Query->finishPathSearch(length);
            // Rounded up to whole growth steps: with a step of 32, length 33 gives 64 and length 0
            // gives 32.
            const int wanted = (std::max(length, 1) + m_GrowthStep - 1) / m_GrowthStep * m_GrowthStep;
            if (wanted > m_Capacity)
            {
                // When growing fails the old buffer and capacity stay in force, and they bound the
                // copy below.
                if (void* grown = dtRealloc(m_Result, sizeof(dtPolygonRef) * size_t(wanted)))
                {
                    m_Result = static_cast<dtPolygonRef*>(grown);
                    m_Capacity = wanted;
                }
            }
            const NavStatus copied = m_Query->copySearchPath(m_Result, m_Count, m_Capacity);
            m_Status = (NavStatusFailed(copied) ? NAV_FAILURE : NAV_SUCCESS) |
                       ((finished | copied) & NAV_STATUS_DETAIL_MASK);
        }
        else if (NavStatusFailed(m_Status))
            m_Status = NAV_FAILURE | (m_Status & NAV_STATUS_DETAIL_MASK);
    }
    else if (m_Id != 0 && ++m_FramesFinal > 2)
        clear();
    if (outUsed)
        *outUsed = used;
}

NavStatus dtPathRequestQueue::result(int id, dtPolygonRef* out, int& outCount, float* outEnd, uint32_t& outStamp,
                                     int max)
{
    outCount = 0;
    if (id == 0 || id != m_Id)
        return NAV_FAILURE;
    outCount = std::min(m_Count, max);
    // The max keeps a negative count from turning into a huge size.
    std::memcpy(out, m_Result, sizeof(dtPolygonRef) * size_t(std::max(outCount, 0)));
    std::memcpy(outEnd, m_EndPos, sizeof(m_EndPos));
    outStamp = (m_Status & NAV_OUT_OF_NODES) ? 0 : m_Stamp;
    // Read before clear, which zeroes the status.
    const NavStatus status = NAV_SUCCESS | (m_Status & NAV_STATUS_DETAIL_MASK);
    clear();
    return status;
}
