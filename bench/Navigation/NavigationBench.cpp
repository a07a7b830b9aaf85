// findPath plus the straight path on a 16 x 16-tile flat mesh, for paths of
// 6 and 50 polygons, against a textbook A* over the same polygon graph:
// node positions on the portals, costs and heuristic as the query computes
// them, so both find the same path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "Runtime/Navigation/Runtime/NavMeshQuery.h"
#include "Runtime/Navigation/Tests/TestTileBuilder.h"

namespace
{
const int kTiles = 16;
const float kTileSize = 4.0f;
const int kQueryNodes = 4096;  // the runtime manager's query

struct FlatMesh
{
    FlatMesh()
    {
        mesh.initialize(TestMeshParams(kTileSize));
        for (int y = 0; y < kTiles; ++y)
        {
            for (int x = 0; x < kTiles; ++x)
            {
                TestTileBuilder builder(x, y, kTileSize);
                builder.addGrid(2);
                builder.setBoundsTree(true);
                blobs.push_back(builder.build());
                mesh.insertTile(blobs.back().data(), blobs.back().size, 0, 1, nullptr);
            }
        }
        query.initialize(&mesh, kQueryNodes);
    }
    // The square at column i, row j of the 32 x 32 squares.
    dtPolygonRef Square(int i, int j, float* center)
    {
        center[0] = float(i) * 2.0f + 1.0f;
        center[1] = 0.0f;
        center[2] = float(j) * 2.0f + 1.0f;
        const float extents[3] = {0.1f, 1.0f, 0.1f};
        dtPolygonRef ref = 0;
        query.findNearestPoly(center, extents, filter, &ref, nullptr);
        return ref;
    }
    dtNavMesh mesh;
    std::deque<TestBlob> blobs;
    dtNavMeshQuery query;
    dtQueryFilter filter;
};

FlatMesh& Mesh()
{
    static FlatMesh mesh;
    return mesh;
}

// Ends for a path of `length` squares: along the bottom row for 6, across
// the diagonal for 50.
void Ends(int length, dtPolygonRef& start, dtPolygonRef& end, float* startPos, float* endPos)
{
    start = Mesh().Square(0, 0, startPos);
    end = length == 6 ? Mesh().Square(5, 0, endPos) : Mesh().Square(24, 25, endPos);
}

float Distance(const float* a, const float* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A* the way a textbook writes it, with the query's geometry helpers for
// portals and the heuristic.
int TextbookAStar(const dtNavMeshQuery& query, const dtNavMesh& mesh, const dtQueryFilter& filter, dtPolygonRef start,
                  dtPolygonRef end, const float* startPos, const float* endPos, dtPolygonRef* out, int max)
{
    struct Record
    {
        float pos[3];
        float cost;
        dtPolygonRef parent;
        bool closed;
    };
    std::unordered_map<dtPolygonRef, Record> records;
    using Entry = std::pair<float, dtPolygonRef>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    auto heuristic = [&](dtPolygonRef ref) {
        float boundary[3];
        query.nearestPointOnPolygonBoundary(ref, endPos, boundary);
        return 0.999f * Distance(endPos, boundary);
    };
    records[start] = Record{{startPos[0], startPos[1], startPos[2]}, 0.0f, 0, false};
    open.push({heuristic(start), start});
    dtPolygonRef best = start;
    float bestH = heuristic(start);
    while (!open.empty())
    {
        const dtPolygonRef current = open.top().second;
        open.pop();
        Record& record = records[current];
        if (record.closed)
            continue;
        record.closed = true;
        if (current == end)
        {
            best = end;
            break;
        }
        const Record from = record;
        for (const dtPolyLink* link = mesh.firstLinkOf(current); link; link = mesh.nextLinkOf(link))
        {
            const dtPolygonRef next = link->ref;
            if (next == 0 || next == from.parent || !filter.passes(mesh.polygonFlags(next)))
                continue;
            auto found = records.find(next);
            float pos[3];
            if (found == records.end())
            {
                float a[3], b[3];
                if (NavStatusFailed(query.edgeBetween(current, next, a, b)))
                    continue;
                const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                const float lengthSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                float t = 0.0f;
                if (lengthSq > 0.0001f)
                    t = std::fmin(std::fmax(((from.pos[0] - a[0]) * d[0] + (from.pos[1] - a[1]) * d[1] +
                                             (from.pos[2] - a[2]) * d[2]) / lengthSq, 0.05f), 0.95f);
                for (int k = 0; k < 3; ++k)
                    pos[k] = a[k] + d[k] * t;
            }
            else
            {
                for (int k = 0; k < 3; ++k)
                    pos[k] = found->second.pos[k];
            }
            float cost = from.cost + Distance(pos, from.pos) * query.areaCostOf(filter, current);
            float h = 0.0f;
            if (next == end)
                cost += Distance(endPos, pos) * query.areaCostOf(filter, next);
            else
                h = heuristic(next);
            if (h < bestH)
            {
                bestH = h;
                best = next;
            }
            if (found != records.end() && cost >= found->second.cost)
                continue;
            records[next] = Record{{pos[0], pos[1], pos[2]}, cost, current, false};
            open.push({cost + h, next});
        }
    }
    std::vector<dtPolygonRef> reversed;
    for (dtPolygonRef ref = best; ref; ref = records[ref].parent)
        reversed.push_back(ref);
    int n = 0;
    for (auto it = reversed.rbegin(); it != reversed.rend() && n < max; ++it)
        out[n++] = *it;
    return n;
}

void BM_FindPathAndStraightPath(benchmark::State& state)
{
    FlatMesh& flat = Mesh();
    dtPolygonRef start, end;
    float startPos[3], endPos[3];
    Ends(int(state.range(0)), start, end, startPos, endPos);
    dtPolygonRef path[256];
    float points[256 * 3];
    uint8_t flags[256];
    for (auto _ : state)
    {
        int count = 0, corners = 0;
        flat.query.findPath(start, end, startPos, endPos, flat.filter, path, count, 256);
        flat.query.buildStraightPath(startPos, endPos, path, count, points, flags, nullptr, corners, 256);
        benchmark::DoNotOptimize(corners);
        if (count != state.range(0))
            state.SkipWithError("unexpected path length");
    }
}
BENCHMARK(BM_FindPathAndStraightPath)->Arg(6)->Arg(50);

void BM_TextbookAStarAndStraightPath(benchmark::State& state)
{
    FlatMesh& flat = Mesh();
    dtPolygonRef start, end;
    float startPos[3], endPos[3];
    Ends(int(state.range(0)), start, end, startPos, endPos);
    dtPolygonRef path[256];
    float points[256 * 3];
    uint8_t flags[256];
    for (auto _ : state)
    {
        const int count = TextbookAStar(flat.query, flat.mesh, flat.filter, start, end, startPos, endPos, path, 256);
        int corners = 0;
        flat.query.buildStraightPath(startPos, endPos, path, count, points, flags, nullptr, corners, 256);
        benchmark::DoNotOptimize(corners);
        if (count != state.range(0))
            state.SkipWithError("unexpected path length");
    }
}
BENCHMARK(BM_TextbookAStarAndStraightPath)->Arg(6)->Arg(50);
}  // namespace
BENCHMARK_MAIN();
