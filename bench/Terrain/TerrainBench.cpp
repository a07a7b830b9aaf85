// A 1025 x 1025 terrain (6 levels, 5,461 nodes) of fractal heights, drawn as
// a heightmap only, seen by a camera moving along a straight line 2 m above
// the ground at pixel error 5. The patch renderer's SelectLOD plus EnforceNeighbourLevels per
// frame is measured against a plain recursive selection over flat arrays
// of node boxes and errors; GetInterpolatedHeight at a million seeded
// points against a plain bilinear loop over the raw samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "bench/Terrain/TerrainBenchClasses.h"
#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainPatchRenderer.h"
#include "Tools/TerrainImport/TerrainHeightmaps.h"

namespace
{
constexpr int kSize = 1025;
constexpr float kPixelError = 5.0f;
constexpr int kPoints = 1000000;
// A terrain drawn as a heightmap only passes the largest float as its
// base-map distance: every patch is near.
constexpr float kNoBaseMap = std::numeric_limits<float>::max();

// The state the benchmarks share: the terrain, its renderer, flat copies of the node data for the
// plain selection, and the sample points. The entries of centres, extents and errors at one index
// belong to one node, and us[i] and vs[i] form one point.
struct TerrainScene
{
    TerrainScene()
    {
        // The classes have to be registered before CreateByClassID can make a TerrainData.
        RegisterTerrainBenchClasses();
        data = static_cast<TerrainData*>(Object::CreateByClassID(TerrainData::kClassID, 0, kMemDefault));
        HeightmapRecipe recipe;
        recipe.shape = HeightmapShape::kFractal;
        recipe.size = kSize;
        recipe.height = 0.5f;
        recipe.scale = Vector3f(1.0f, 60.0f, 1.0f);
        // The heights are filled before the renderer is made, since the node boxes and errors
        // copied below come from that renderer.
        FillHeightmap(data->GetHeightmap(), recipe);
        renderer = std::make_unique<TerrainPatchRenderer>(data->GetInstanceID(), Vector3f(0, 0, 0));
        // The plain side's flat arrays: per node its box and error, in node order.
        for (const QuadTreeNode& node : renderer->GetNodes())
        {
            // PlainSelection::Index depends on this order: level 0 first, then each coarser level,
            // row by row with x running fastest.
            centres.push_back(node.worldBounds.m_Center);
            extents.push_back(node.worldBounds.m_Extent);
            errors.push_back(node.error);
        }
        levels = data->GetHeightmap().GetLevels();
        // A fixed seed gives both height benchmarks the same points in every run.
        std::mt19937 random(12345);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kPoints; ++i)
        {
            us.push_back(unit(random));
            vs.push_back(unit(random));
        }
    }

    // The camera of frame `frame`: along the diagonal, 2 m above the ground.
    TerrainLODView View(int frame) const
    {
        // The path repeats every 1000 frames. Frame 500 has t = 0.5 and stands at x = 500, z =
        // 510.
        const float t = float(frame % 1000) / 1000.0f;
        TerrainLODView view;
        const float x = 50.0f + t * 900.0f, z = 80.0f + t * 860.0f;
        // 1025 samples one metre apart span 1024 m, so dividing by 1024 gives the 0 to 1
        // coordinates the lookup takes. Both selection benchmarks call View inside their timed
        // loops, so its cost falls on each.
        view.position = Vector3f(x, data->GetHeightmap().GetInterpolatedHeight(x / 1024.0f, z / 1024.0f) + 2.0f, z);
        view.fieldOfView = 60.0f;
        view.nearClip = 0.3f;
        view.pixelHeight = 768.0f;
        return view;
    }

    TerrainData* data = nullptr;
    std::unique_ptr<TerrainPatchRenderer> renderer;
    std::vector<Vector3f> centres, extents;
    std::vector<float> errors;
    int levels = 0;
    std::vector<float> us, vs;
};

// Built on first use and kept until the process ends. The benchmarks call it before their loops,
// so the building is not timed.
TerrainScene& Scene()
{
    static TerrainScene scene;
    return scene;
}

// Squared distance from a point to a box given by centre and half size, 0 inside it. An axis adds
// only what lies beyond the box: 10 m from the centre with extent 4 adds 6 * 6 = 36.
float SqrDistance(const Vector3f& p, const Vector3f& centre, const Vector3f& extent)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = std::fabs(p[axis] - centre[axis]) - extent[axis];
        if (d > 0.0f)
            sum += d * d;
    }
    return sum;
}

// The plain form of the same job over flat arrays: node states in one byte
// array cleared each frame, the distance test down the tree, then the
// neighbour rule with index arithmetic inside the one terrain.
struct PlainSelection
{
    const TerrainScene& scene;
    // One byte per node: 0 not reached, as a coarser node covers the ground or the walk has not
    // come to it; 1 split into its four children; 2 drawn.
    std::vector<uint8_t>& state;
    std::vector<size_t> levelStart;
    Vector3f camera;
    // Distance per unit of node error, set for each frame by the caller before Select.
    float k = 0.0f;

    PlainSelection(const TerrainScene& s, std::vector<uint8_t>& states) : scene(s), state(states)
    {
        // A level has 4^(levels - l) nodes. With 6 levels the starts are 0, 4096, 5120, 5376,
        // 5440, 5456 and 5460, the last being the root.
        size_t start = 0;
        for (int l = 0; l <= scene.levels; ++l)
        {
            levelStart.push_back(start);
            start += size_t(1) << (2 * (scene.levels - l));
        }
    }
    int Side(int level) const { return 1 << (scene.levels - level); }
    // Node 3, 2 of level 1, which is 32 nodes wide, is 4096 + 3 + 2 * 32 = 4163.
    size_t Index(int x, int z, int level) const { return levelStart[size_t(level)] + size_t(x) + size_t(z) * size_t(Side(level)); }

    // Walks down from a node and leaves each piece of ground under exactly one drawn node. It
    // writes only the nodes it visits, so the states must be cleared beforehand.
    void Select(int x, int z, int level)
    {
        const size_t node = Index(x, z, level);
        const float reach = k * scene.errors[node];
        // Level 0 is drawn at any distance, which ends the recursion. Comparing squares avoids a
        // square root per node.
        if (level == 0 || SqrDistance(camera, scene.centres[node], scene.extents[node]) > reach * reach)
        {
            state[node] = 2;
            return;
        }
        state[node] = 1;
        // Bit 0 of i picks the child along x and bit 1 the child along z.
        for (int i = 0; i < 4; ++i)
            Select(2 * x + (i & 1), 2 * z + (i >> 1), level - 1);
    }
    // Makes node x, z of this level exist by splitting its parent, if that parent is drawn.
    void ForceSplit(int x, int z, int level)
    {
        if (level == scene.levels)
            return;
        const size_t parent = Index(x / 2, z / 2, level + 1);
        // A parent in state 0 lies under a drawn node that is coarser still, so that one is split
        // first, level by level.
        if (state[parent] == 0)
            ForceSplit(x / 2, z / 2, level + 1);
        // A parent already split has its children, and marking them drawn again would overwrite
        // finer nodes below them.
        if (state[parent] != 2)
            return;
        // The siblings come along, since a split parent no longer covers their ground. x / 2 * 2
        // rounds down to the first child: 5 gives 4, so the pair is 4 and 5.
        for (int i = 0; i < 4; ++i)
            state[Index(x / 2 * 2 + (i & 1), z / 2 * 2 + (i >> 1), level)] = 2;
        state[parent] = 1;
        // The new nodes are finer than the one they replace and may now touch ground that is too
        // coarse for them, so the rule spreads outwards from here. It runs after the states are
        // written because Enforce reads them.
        for (int i = 0; i < 4; ++i)
            Enforce(x / 2 * 2 + (i & 1), z / 2 * 2 + (i >> 1), level);
    }
    // Keeps a drawn node from touching one more than a level coarser. A split node passes the call
    // down to its children; a drawn one checks its four sides.
    void Enforce(int x, int z, int level)
    {
        const size_t node = Index(x, z, level);
        if (state[node] == 0)
            return;
        if (state[node] == 1)
        {
            for (int i = 0; i < 4; ++i)
                Enforce(2 * x + (i & 1), 2 * z + (i >> 1), level - 1);
            return;
        }
        static const int kDx[4] = {-1, 1, 0, 0}, kDz[4] = {0, 0, 1, -1};
        for (int side = 0; side < 4; ++side)
        {
            const int nx = x + kDx[side], nz = z + kDz[side];
            // Neighbours outside the terrain do not count. The root has no level above it, so
            // level + 1 would be out of range there.
            if (nx < 0 || nz < 0 || nx >= Side(level) || nz >= Side(level) || level == scene.levels)
                continue;
            // When both the neighbour and its parent are in state 0, the ground there is drawn at
            // least two levels coarser. For a level 1 node beside a drawn level 3 node, ForceSplit
            // turns the latter into four level 2 nodes.
            if (state[Index(nx, nz, level)] == 0 && state[Index(nx / 2, nz / 2, level + 1)] == 0)
                ForceSplit(nx / 2, nz / 2, level + 1);
        }
    }
};

void SelectAndEnforce(benchmark::State& state)
{
    TerrainScene& scene = Scene();
    int frame = 0;
    for (auto _ : state)
    {
        // Each iteration moves the camera one step on, so the selection changes as it would in
        // play.
        scene.renderer->SelectLOD(scene.View(frame++), 0, kPixelError, kNoBaseMap);
        scene.renderer->EnforceNeighbourLevels();
        benchmark::DoNotOptimize(scene.renderer->GetNodes().data());
    }
}
BENCHMARK(SelectAndEnforce)->Name("TerrainLOD/SelectAndEnforce");


void PlainRecursive(benchmark::State& state)
{
    TerrainScene& scene = Scene();
    std::vector<uint8_t> states(scene.errors.size());
    // Holds a reference to states, so the clearing in the loop below is what Select and Enforce
    // see.
    PlainSelection plain(scene, states);
    int frame = 0;
    for (auto _ : state)
    {
        const TerrainLODView view = scene.View(frame++);
        plain.camera = view.position;
        // The conversion yields half the field of view in radians. For 768 pixels, error 5 and 60
        // degrees, k is 768 / (10 * 0.57735), about 133, so a node with an error of 0.1 m is split
        // within 13.3 m.
        plain.k = view.pixelHeight /
                  (2.0f * kPixelError * std::tan(view.fieldOfView * 0.5f / 360.0f * 2.0f * 3.1415927f));
        // Select does not touch nodes below a drawn one; states left from the last frame would
        // make Enforce take them for present.
        std::fill(states.begin(), states.end(), 0);
        plain.Select(0, 0, scene.levels);
        plain.Enforce(0, 0, scene.levels);
        benchmark::DoNotOptimize(states.data());
    }
}
BENCHMARK(PlainRecursive)->Name("TerrainLOD/PlainRecursive");

// A whole frame with drawing on a recording device: patches drawn and
// vertex-buffer fills per frame as counters.
void FrameWithDrawing(benchmark::State& state)
{
    TerrainScene& scene = Scene();
    TestGfxDevice device;
    SetGfxDevice(&device);
    IntermediateRenderers drawn;
    VertexChannelBindings channels;
    channels.sourceMask = 0x19;
    TerrainRenderParams params;
    params.target = &drawn;
    const Kyvex::Material* materials[1] = {nullptr};
    params.splatMaterials = materials;
    params.splatMaterialCount = 1;
    int frame = 0;
    int64_t patches = 0, fills = 0;
    for (auto _ : state)
    {
        // vertexUploads is a running total, so the difference across the frame is this frame's
        // fills.
        const int before = device.vertexUploads;
        scene.renderer->SelectLOD(scene.View(frame++), 0, kPixelError, kNoBaseMap);
        scene.renderer->EnforceNeighbourLevels();
        scene.renderer->Render(params);
        // Render only gathers the patches into drawn; this loop is what issues them to the device.
        for (const SceneNode& node : drawn.GetSceneNodes())
            node.renderer->Render(device, 0, channels);
        patches += int64_t(drawn.size());
        fills += device.vertexUploads - before;
        // Emptied for each frame, otherwise earlier patches would be drawn and counted again.
        drawn.Clear(0);
    }
    state.counters["patches_per_frame"] = double(patches) / double(state.iterations());
    state.counters["fills_per_frame"] = double(fills) / double(state.iterations());
    // The renderer lives on in the shared scene while the device is local to this function, so its
    // resources are given up while the device is still set.
    scene.renderer->ReleaseGPUResources();
    SetGfxDevice(nullptr);
}
BENCHMARK(FrameWithDrawing)->Name("TerrainLOD/FrameWithDrawing");

void Interpolated(benchmark::State& state)
{
    TerrainScene& scene = Scene();
    const Heightmap& heightmap = scene.data->GetHeightmap();
    for (auto _ : state)
    {
        // Summing and handing over the total keeps the compiler from dropping the lookups.
        float sum = 0.0f;
        for (int i = 0; i < kPoints; ++i)
            sum += heightmap.GetInterpolatedHeight(scene.us[size_t(i)], scene.vs[size_t(i)]);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(Interpolated)->Name("TerrainHeight/Interpolated");

void PlainBilinear(benchmark::State& state)
{
    TerrainScene& scene = Scene();
    const Heightmap& heightmap = scene.data->GetHeightmap();
    const SInt16* samples = heightmap.GetHeights().data();
    const int n = heightmap.GetWidth();
    // Metres per raw unit: with a height scale of 60, a sample of 32766 is 60 m and one of 16383
    // is 30 m.
    const float toWorld = heightmap.GetScale().y / 32766.0f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kPoints; ++i)
        {
            // For coordinates below 1 the cell index stays at 1023 or less, so the samples at x +
            // 1 and z + 1 exist.
            const float fx = scene.us[size_t(i)] * float(n - 1), fz = scene.vs[size_t(i)] * float(n - 1);
            const int x = int(fx), z = int(fz);
            const float dx = fx - float(x), dz = fz - float(z);
            // Samples along z are adjacent and a step in x skips n of them: x = 2, z = 5 is sample
            // 2 * 1025 + 5 = 2055. Hence row[1] is the next z and row[n] the next x.
            const SInt16* row = samples + size_t(x) * size_t(n) + size_t(z);
            const float h00 = float(row[0]) * toWorld, h01 = float(row[1]) * toWorld;
            const float h10 = float(row[n]) * toWorld, h11 = float(row[n + 1]) * toWorld;
            sum += (h00 * (1 - dx) + h10 * dx) * (1 - dz) + (h01 * (1 - dx) + h11 * dx) * dz;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(PlainBilinear)->Name("TerrainHeight/PlainBilinear");
} // namespace

void RegisterTerrainBenchClasses()
{
    // The static's initialiser runs once, so repeated calls do nothing more.
    // InitializeClassRegistry comes last, after the classes it is to cover are registered.
    static const bool registered = [] {
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        Texture::RegisterClass();
        Texture2D::RegisterClass();
        TerrainData::RegisterClass();
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        InitializeClassRegistry();
        return true;
    }();
    (void)registered;
}

int main(int argc, char** argv)
{
    // The runtime has to be up before a benchmark creates objects, so main is written out here to
    // start it first.
    StartTestRuntime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
