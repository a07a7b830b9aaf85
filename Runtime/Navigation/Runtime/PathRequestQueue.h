#pragma once
// dtPathRequestQueue: the crowd's one path-request slot. A request is
// submitted, searched a budget of iterations at a time, and its result
// fetched; a final result that nobody fetches within two further advances
// is dropped. Owns its query (the search nodes) and result buffer.
//
// Threading: main thread, between crowd updates.
#include <cstdint>

#include "Runtime/Navigation/Runtime/NavMeshQuery.h"

class dtPathRequestQueue
{
public:
    dtPathRequestQueue() = default;
    ~dtPathRequestQueue();
    dtPathRequestQueue(const dtPathRequestQueue&) = delete;
    dtPathRequestQueue& operator=(const dtPathRequestQueue&) = delete;

    bool initialize(const dtNavMesh* mesh, int maxSearchNodes, int growthStep = 32);
    // The request's ID, 0 when the slot is busy.
    int submit(dtPolygonRef startRef, dtPolygonRef endRef, const float* startPos, const float* endPos,
               const dtQueryFilter& filter);
    void advance(int maxIterations, int* outUsed);
    NavStatus status(int id) const { return id != 0 && id == m_Id ? m_Status : NAV_FAILURE; }
    int pathSize(int id) const { return id != 0 && id == m_Id ? m_Count : 0; }
    // Frees the slot; outStamp is the mesh change stamp the search began
    // at, 0 when it ran out of nodes or was marked stale.
    NavStatus result(int id, dtPolygonRef* out, int& outCount, float* outEnd, uint32_t& outStamp, int max);
    void clear();
    int currentId() const { return m_Id; }
    // A search whose filter changed under it gives a stale result.
    void markStale() { m_Stamp = 0; }
    dtNavMeshQuery* query() { return m_Query; }

private:
    int m_Id = 0;
    float m_StartPos[3] = {};
    float m_EndPos[3] = {};
    dtPolygonRef m_StartRef = 0;
    dtPolygonRef m_EndRef = 0;
    dtPolygonRef* m_Result = nullptr;
    int m_Count = 0;
    int m_Capacity = 0;
    NavStatus m_Status = 0;
    int m_FramesFinal = 0;
    uint32_t m_Stamp = 0;
    dtQueryFilter m_Filter;
    int m_NextId = 1;
    int m_GrowthStep = 32;
    const dtNavMesh* m_Mesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
};
