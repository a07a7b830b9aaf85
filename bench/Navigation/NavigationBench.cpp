// findPath plus the straight path on a 16 x 16-tile flat mesh, for paths of
// 6 and 50 polygons, against a textbook A* over the same polygon graph:
// node positions on the portals, costs and heuristic as the query computes
// them, so both find the same path.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Navigation/Runtime/Crowd.h"
#include "Runtime/Navigation/Runtime/NavMeshQuery.h"
#include "Tools/NavMeshImport/NavTileBuilder.h"

namespace
{
const int kTiles = 16;
// With the two-by-two grid each tile gets, a square is 2 units wide and the whole mesh is 64 by 64
// units.
const float kTileSize = 4.0f;
const int kQueryNodes = 4096;  // the runtime manager's query

struct FlatMesh
{
    FlatMesh()
    {
        // The mesh is initialized before tiles go in, and the query is attached once all 256 tiles
        // are there.
        mesh.initialize(DefaultNavTileParams(kTileSize));
        for (int y = 0; y < kTiles; ++y)
        {
            for (int x = 0; x < kTiles; ++x)
            {
                NavTileBuilder builder(x, y, kTileSize);
                builder.addGrid(2);
                builder.setBoundsTree(true);
                // The tile is inserted by pointer into the stored blob. A deque leaves earlier
                // elements where they are when it grows, so those pointers stay good; a vector
                // would move its elements.
                blobs.push_back(builder.build());
                mesh.insertTile(blobs.back().data(), blobs.back().size, 0, 1, nullptr);
            }
        }
        query.initialize(&mesh, kQueryNodes);
    }
    // The square at column i, row j of the 32 x 32 squares.
    dtPolygonRef Square(int i, int j, float* center)
    {
        // Centres are at odd coordinates: column 5 is centred at x 11. The centre is also handed
        // back to the caller as a path end.
        center[0] = float(i) * 2.0f + 1.0f;
        center[1] = 0.0f;
        center[2] = float(j) * 2.0f + 1.0f;
        // The box reaches 0.1 from the centre of a square whose edges are 1 away, so it cannot
        // touch a neighbour. If nothing is found, ref keeps its 0.
        const float extents[3] = {0.1f, 1.0f, 0.1f};
        dtPolygonRef ref = 0;
        query.findNearestPoly(center, extents, filter, &ref, nullptr);
        return ref;
    }
    dtNavMesh mesh;
    std::deque<NavTileBlob> blobs;
    dtNavMeshQuery query;
    dtQueryFilter filter;
};

FlatMesh& Mesh()
{
    // One mesh and one query serve all the benchmarks in this program, built by whichever runs
    // first.
    static FlatMesh mesh;
    return mesh;
}

// Ends for a path of `length` squares: along the bottom row for 6, across
// the diagonal for 50.
void Ends(int length, dtPolygonRef& start, dtPolygonRef& end, float* startPos, float* endPos)
{
    start = Mesh().Square(0, 0, startPos);
    // Columns 0 to 5 make 6 squares. For the long path, 24 steps across and 25 up are 49
    // crossings, hence 50 squares. Any length other than 6 gets the long path.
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
    // What the search knows of a polygon: the point where the path enters it, the cost up to that
    // point, and the polygon it came from.
    struct Record
    {
        float pos[3];
        float cost;
        // Zero marks the start and ends the walk back at the finish, which works because links
        // with a zero reference are skipped.
        dtPolygonRef parent;
        bool closed;
    };
    std::unordered_map<dtPolygonRef, Record> records;
    using Entry = std::pair<float, dtPolygonRef>;
    // std::greater turns the queue into a min-heap on estimated total cost. Equal totals are
    // ordered by the polygon reference.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    auto heuristic = [&](dtPolygonRef ref) {
        float boundary[3];
        query.nearestPointOnPolygonBoundary(ref, endPos, boundary);
        // Measures from the goal to the nearest point on the polygon's boundary. The factor keeps
        // the estimate just under the straight distance: 10 units count as 9.99.
        return 0.999f * Distance(endPos, boundary);
    };
    records[start] = Record{{startPos[0], startPos[1], startPos[2]}, 0.0f, 0, false};
    open.push({heuristic(start), start});
    // Tracks the polygon with the lowest heuristic seen so far, so if the goal cannot be reached
    // the result is a path towards it instead of nothing.
    dtPolygonRef best = start;
    float bestH = heuristic(start);
    while (!open.empty())
    {
        const dtPolygonRef current = open.top().second;
        open.pop();
        Record& record = records[current];
        // A cheaper route pushes a second entry rather than changing the first. If a polygon is
        // queued at 12 and then at 10, the 10 is popped and closes it, and the 12 is dropped here.
        if (record.closed)
            continue;
        record.closed = true;
        // The search stops when the goal is popped, not when it is first seen, so cheaper entries
        // still in the queue get their turn first.
        if (current == end)
        {
            best = end;
            break;
        }
        // A copy, so the neighbour loop works from fixed values whatever it writes into the map.
        const Record from = record;
        for (const dtPolyLink* link = mesh.firstLinkOf(current); link; link = mesh.nextLinkOf(link))
        {
            const dtPolygonRef next = link->ref;
            // Skips empty links, the step straight back to the parent and polygons the filter
            // refuses.
            if (next == 0 || next == from.parent || !filter.passes(mesh.polygonFlags(next)))
                continue;
            auto found = records.find(next);
            float pos[3];
            // The entry point is worked out at the first sighting and reused after that, even when
            // a later route arrives from another side.
            if (found == records.end())
            {
                float a[3], b[3];
                if (NavStatusFailed(query.edgeBetween(current, next, a, b)))
                    continue;
                const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                const float lengthSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                float t = 0.0f;
                // Projects the previous point onto the portal and keeps the result within 5 to 95
                // percent of its length. From (1, 0, 1) to a portal at x 2 running from z 0 to z
                // 2, t is 0.5 and the point is (2, 0, 1). A portal shorter than 0.01 uses its
                // first end, which also avoids dividing by zero.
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
            // The stretch from the previous point to this portal lies in the current polygon, so
            // it is that polygon's area cost that applies.
            float cost = from.cost + Distance(pos, from.pos) * query.areaCostOf(filter, current);
            float h = 0.0f;
            // For the goal, the last leg from the portal to the end position is added and the
            // estimate stays zero, so its queue key is the full cost of the path.
            if (next == end)
                cost += Distance(endPos, pos) * query.areaCostOf(filter, next);
            else
                h = heuristic(next);
            if (h < bestH)
            {
                bestH = h;
                best = next;
            }
            // A tie keeps the record already there. This must come before the write below, which
            // replaces that record.
            if (found != records.end() && cost >= found->second.cost)
                continue;
            // Closed is set to false, so a polygon already finished is opened again when a cheaper
            // way to it turns up.
            records[next] = Record{{pos[0], pos[1], pos[2]}, cost, current, false};
            open.push({cost + h, next});
        }
    }
    std::vector<dtPolygonRef> reversed;
    // Parents lead from the goal side back to the start, so the list is reversed while copying. If
    // it is longer than max, the far end is cut off and the start is kept.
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
        // The argument is both the choice of ends and the expected number of polygons, so a search
        // that returns something else is reported rather than timed as if it were the same work.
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
        // Takes the same ends, filter and output limit as findPath, and the straight path step
        // below is identical, so the difference in time comes from the search.
        const int count = TextbookAStar(flat.query, flat.mesh, flat.filter, start, end, startPos, endPos, path, 256);
        int corners = 0;
        flat.query.buildStraightPath(startPos, endPos, path, count, points, flags, nullptr, corners, 256);
        benchmark::DoNotOptimize(corners);
        if (count != state.range(0))
            state.SkipWithError("unexpected path length");
    }
}
BENCHMARK(BM_TextbookAStarAndStraightPath)->Arg(6)->Arg(50);

// ---- the crowd ----

// Agents spread over the mesh with targets across it, the same for both
// sides of the comparison.
struct CrowdSetup
{
    std::vector<std::array<float, 3>> starts;
    std::vector<std::array<float, 3>> targets;
    explicit CrowdSetup(int count)
    {
        uint32_t seed = 12345;
        auto next = [&]() {
            // Unsigned arithmetic wraps at 32 bits. With a fixed seed, the same agent count gives
            // the same starts and targets in each run.
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits over 2 to the 24th give a value from 0 up to but not including 1,
            // and 24 bits fit a float exactly.
            return float(seed >> 8) / float(1 << 24);
        };
        const float size = kTiles * kTileSize;
        for (int i = 0; i < count; ++i)
        {
            // Keeps points half a unit inside the 64-unit mesh. Braced lists are evaluated left to
            // right, so the order of the draws is fixed by the language.
            starts.push_back({0.5f + next() * (size - 1.0f), 0.0f, 0.5f + next() * (size - 1.0f)});
            targets.push_back({0.5f + next() * (size - 1.0f), 0.0f, 0.5f + next() * (size - 1.0f)});
        }
    }
};

// Shared by both crowd benchmarks. Fields not set here, such as the height the plain loop reads,
// keep their defaults.
dtCrowdMemberParams BenchAgent()
{
    dtCrowdMemberParams params;
    params.radius = 0.4f;
    params.maxSpeed = 3.5f;
    params.maxAcceleration = 8.0f;
    params.updateFlags = kCrowdUpdateAvoid | kCrowdUpdateTraverse | kCrowdUpdateBrake;
    return params;
}

// range(0): agents, range(1): workers.
void BM_CrowdSimulate(benchmark::State& state)
{
    FlatMesh& flat = Mesh();
    const int count = int(state.range(0));
    if (state.range(1) > 0)
        CreateJobScheduler(int(state.range(1)));
    {
        // The inner block ends the crowd's life before the scheduler is destroyed below.
        dtAgentCrowd crowd;
        crowd.initialize(4);
        crowd.attachMesh(&flat.mesh, nullptr, 4096, 5.0f);
        const CrowdSetup setup(count);
        const dtCrowdMemberParams params = BenchAgent();
        for (int i = 0; i < count; ++i)
        {
            int handle = -1;
            crowd.registerAgent(handle, setup.starts[size_t(i)].data(), params);
            crowd.setMoveTarget(handle, setup.targets[size_t(i)].data());
        }
        // Twenty steps of 0.05 are one simulated second, run untimed so the first steps after
        // registration are not in the figures.
        for (int warm = 0; warm < 20; ++warm)
            crowd.simulate(0.05f);
        for (auto _ : state)
            crowd.simulate(0.05f);
        // The count from the last step, not a sum over the iterations.
        state.counters["jobs"] = crowd.lastJobCount();
    }
    if (state.range(1) > 0)
        DestroyJobScheduler();
}
BENCHMARK(BM_CrowdSimulate)->Args({100, 0})->Args({100, 7})->Args({1000, 0})->Args({1000, 7})->Unit(benchmark::kMicrosecond)->UseRealTime();

// The plain loop: steer straight at the target, neighbours from an
// all-pairs scan (the eight soonest by time to contact), the same velocity
// sampler, integration and a slide along the surface, one agent after the
// other on one thread. It does less than the crowd per frame: no path
// search, corridor or corners, no walls, separation, collision resolution,
// braking or off-mesh links; the crowd's time includes all of that.
void BM_PlainCrowdLoop(benchmark::State& state)
{
    FlatMesh& flat = Mesh();
    const int count = int(state.range(0));
    const CrowdSetup setup(count);
    const dtCrowdMemberParams params = BenchAgent();
    struct Agent
    {
        // dvel is the velocity the agent wants and nvel the one the sampler picked; vel changes in
        // the last pass alone.
        float pos[3], vel[3], dvel[3], nvel[3];
        dtPolygonRef polygon;
        int neighbours[8];
        int neighbourCount;
    };
    std::vector<Agent> agents(static_cast<size_t>(count));
    const float extents[3] = {2, 2, 2};
    for (int i = 0; i < count; ++i)
    {
        Agent& a = agents[size_t(i)];
        a = Agent{};
        // Yields both the polygon and the position on it, which the slide along the surface later
        // starts from.
        flat.query.findNearestPoly(setup.starts[size_t(i)].data(), extents, flat.filter, &a.polygon, a.pos);
    }
    dtVelocitySampler sampler;
    const dtVelocitySamplerParams avoidance;
    const float dt = 0.05f, horizon = 2.0f;
    // One frame in three passes over all agents: neighbours and wanted velocity, then sampling,
    // then movement. Within a pass no agent sees another's result for this frame, so the order of
    // agents does not affect what they choose.
    auto frame = [&]() {
        for (int i = 0; i < count; ++i)
        {
            Agent& a = agents[size_t(i)];
            const float* target = setup.targets[size_t(i)].data();
            const float dx = target[0] - a.pos[0], dz = target[2] - a.pos[2];
            const float d = std::sqrt(dx * dx + dz * dz);
            // Within 0.1 of the target the wanted speed is zero. The separate tests for d above
            // zero avoid a division by zero exactly on the target.
            const float speed = d > 0.1f ? params.maxSpeed : 0.0f;
            a.dvel[0] = d > 0.0f ? dx / d * speed : 0.0f;
            a.dvel[1] = 0.0f;
            a.dvel[2] = d > 0.0f ? dz / d * speed : 0.0f;
            a.neighbourCount = 0;
            float times[8];
            for (int j = 0; j < count; ++j)
            {
                if (j == i)
                    continue;
                const Agent& b = agents[size_t(j)];
                const float ox = b.pos[0] - a.pos[0], oz = b.pos[2] - a.pos[2];
                // The gap between the two discs over the sum of this agent's top speed and the
                // other's current speed, as if they closed head-on. Two agents 5 apart, the other
                // moving at 3.5, give (5 - 0.8) / 7 = 0.6 seconds. Overlapping agents give a
                // negative time and sort first.
                const float contact = (std::sqrt(ox * ox + oz * oz) - 2.0f * params.radius) /
                                      (params.maxSpeed + std::sqrt(b.vel[0] * b.vel[0] + b.vel[2] * b.vel[2]));
                if (contact > horizon)
                    continue;
                // Finds the slot from the back of the sorted list. It comes out as 8 just when the
                // list is full and nobody in it is later, and then the candidate is dropped.
                int at = a.neighbourCount;
                while (at > 0 && times[at - 1] > contact)
                    --at;
                if (at >= 8)
                    continue;
                // Starting at 7 for a full list overwrites the last entry: an insert at 3 moves
                // entries 3 to 6 up by one, and the former eighth is lost.
                for (int m = std::min(a.neighbourCount, 7); m > at; --m)
                {
                    times[m] = times[m - 1];
                    a.neighbours[m] = a.neighbours[m - 1];
                }
                times[at] = contact;
                a.neighbours[at] = j;
                a.neighbourCount = std::min(a.neighbourCount + 1, 8);
            }
        }
        for (int i = 0; i < count; ++i)
        {
            Agent& a = agents[size_t(i)];
            // The sampler is shared by all agents, so each one begins anew, adds its neighbours
            // and then chooses, in that order.
            sampler.beginAgent(a.pos, params.radius, params.height);
            for (int n = 0; n < a.neighbourCount; ++n)
            {
                const Agent& b = agents[size_t(a.neighbours[n])];
                sampler.addMovingCircle(b.pos, b.vel, params.radius, 0.5f);
            }
            sampler.chooseVelocity(a.vel, a.dvel, avoidance, params.maxSpeed, horizon, a.nvel);
        }
        for (int i = 0; i < count; ++i)
        {
            Agent& a = agents[size_t(i)];
            for (int k = 0; k < 3; ++k)
                a.vel[k] = a.nvel[k];
            // Moves in x and z; the new height comes from the slide's result.
            const float moved[3] = {a.pos[0] + a.vel[0] * dt, a.pos[1], a.pos[2] + a.vel[2] * dt};
            dtPolygonRef visited[16];
            int visitedCount = 0;
            float result[3];
            if (NavStatusSucceeded(flat.query.slideAlongSurface(a.polygon, a.pos, moved, flat.filter, result, visited,
                                                                visitedCount, 16)) &&
                visitedCount > 0)
            {
                // Polygon and position are updated together, so the next slide starts from a
                // matching pair. If the slide fails or visits nothing, the agent stays where it
                // was.
                a.polygon = visited[visitedCount - 1];
                std::memcpy(a.pos, result, sizeof(result));
            }
        }
    };
    // The same untimed second as the crowd gets, so both are measured from a similar stage.
    for (int warm = 0; warm < 20; ++warm)
        frame();
    for (auto _ : state)
        frame();
}
BENCHMARK(BM_PlainCrowdLoop)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
