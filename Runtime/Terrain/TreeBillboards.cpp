#include "Runtime/Terrain/TreeBillboards.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Foundation/Geometry/PlaneSets.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Terrain/TreeImposter.h"

namespace TreeBillboardDetail
{
constexpr unsigned kHiddenFlags = 61;

const Vector3f kSectorDirections[9] = {
    Vector3f(-1, 0, 1),  Vector3f(0, 0, 1), Vector3f(1, 0, 1),  Vector3f(-1, 0, 0), Vector3f(0, 0, 0),
    Vector3f(1, 0, 0),   Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1)};

Mesh* NewBillboardMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kDidLoadFilledByCode);
    mesh->SetHideFlags(kHiddenFlags);
    mesh->SetName("tree billboard");
    return mesh;
}

void DestroyMesh(Mesh*& mesh)
{
    DestroyObjectWithChecks(mesh);
    mesh = nullptr;
}

// Squared (x, z) distance from the point to the box; 0 inside.
float SquaredDistanceXZ(const Vector3f& p, const Vector3f& min, const Vector3f& max)
{
    const float dx = std::max({min.x - p.x, 0.0f, p.x - max.x});
    const float dz = std::max({min.z - p.z, 0.0f, p.z - max.z});
    return dx * dx + dz * dz;
}

void SetQuadIndices(Mesh& mesh, const std::vector<UInt32>& quads)
{
    std::vector<UInt16> indices;
    indices.reserve(quads.size() * 6);
    for (UInt32 q : quads)
        for (UInt32 corner : {0u, 1u, 2u, 2u, 1u, 3u})
            indices.push_back(UInt16(4 * q + corner));
    // The quads all sit at their trees' feet: the sub-mesh takes the mesh's bounds.
    mesh.SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles,
                    Mesh::kIndices16Bit | Mesh::kIndicesUseMeshBounds);
}

void SortLeafIndices(TreeSpatialNode& leaf, const TreeDatabase& database)
{
    std::vector<std::pair<UInt32, float>> pairs;
    pairs.reserve(leaf.instances.size());
    for (size_t i = 0; i < leaf.instances.size(); ++i)
        pairs.emplace_back(UInt32(i), Dot(kSectorDirections[leaf.sector], database.instances[leaf.instances[i]].position));
    if (leaf.sector != 4)
        std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<UInt32> quads;
    quads.reserve(pairs.size());
    for (const auto& pair : pairs)
        quads.push_back(pair.first);
    SetQuadIndices(*leaf.billboardMesh, quads);
    ++leaf.indexBuildCount;
}

void MakeVisible(TreeSpatialNode& leaf, const TreeBillboardView& view, const TreePlacement& placement,
                 TreeBillboardLists& lists)
{
    if (leaf.billboardState == 0)
    {
        DestroyMesh(leaf.billboardMesh);
        leaf.billboardMesh = NewBillboardMesh();
        FillBillboardMesh(*leaf.billboardMesh, leaf.instances, placement, view, false);
        leaf.sortedSector = -1;
    }
    leaf.billboardState = 1;
    lists.visibleLeaves.push_back(&leaf);
}

void Split(TreeSpatialNode& node, const TreePlacement& placement, size_t maximumPerLeaf);

void Adopt(TreeSpatialNode& node, std::vector<size_t> positive, std::vector<size_t> rest,
           const TreePlacement& placement, size_t maximumPerLeaf)
{
    node.instances.clear();
    node.instances.shrink_to_fit();
    node.left = std::make_unique<TreeSpatialNode>();
    node.right = std::make_unique<TreeSpatialNode>();
    node.left->instances = std::move(positive);
    node.right->instances = std::move(rest);
    Split(*node.left, placement, maximumPerLeaf);
    Split(*node.right, placement, maximumPerLeaf);
}

void Split(TreeSpatialNode& node, const TreePlacement& placement, size_t maximumPerLeaf)
{
    const std::vector<TreeInstance>& all = placement.database->instances;
    Vector3f low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    for (size_t index : node.instances)
    {
        const AABB box = placement.TreeBox(all[index]);
        node.boundsMin = Min(node.boundsMin, box.GetMin());
        node.boundsMax = Max(node.boundsMax, box.GetMax());
        const Vector3f world = placement.WorldPosition(all[index]);
        low = Min(low, world);
        high = Max(high, world);
    }
    if (node.instances.size() <= maximumPerLeaf)
        return;
    const float hx = (high.x - low.x) * 0.5f, hz = (high.z - low.z) * 0.5f;
    std::vector<size_t> positive, rest;
    if (std::fabs(hx) > 1e-6f || std::fabs(hz) > 1e-6f)
    {
        node.splitNormal = hx > hz ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
        node.splitDistance = -Dot(node.splitNormal, (low + high) * 0.5f);
        for (size_t index : node.instances)
            (Dot(node.splitNormal, placement.WorldPosition(all[index])) + node.splitDistance > 0.0f ? positive : rest)
                .push_back(index);
    }
    if (positive.empty() || rest.empty())
    {
        // The geometry cannot split it: only a leaf too big for one mesh is
        // halved, by count (both halves then lie on the same plane side).
        if (node.instances.size() <= kTreeBillboardsPerMesh)
            return;
        const size_t half = node.instances.size() / 2;
        positive.assign(node.instances.begin(), node.instances.begin() + half);
        rest.assign(node.instances.begin() + half, node.instances.end());
    }
    Adopt(node, std::move(positive), std::move(rest), placement, maximumPerLeaf);
}
} // namespace TreeBillboardDetail

Vector3f TreePlacement::WorldPosition(const TreeInstance& instance) const
{
    return Scale(instance.position, terrainSize) + terrainPosition;
}

AABB TreePlacement::TreeBox(const TreeInstance& instance) const
{
    const AABB& bounds = database->GetPrototypeData()[size_t(instance.index)].bounds;
    const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
    return AABB(Scale(bounds.m_Center, scale) + WorldPosition(instance), Scale(bounds.m_Extent, scale));
}

TreeSpatialNode::~TreeSpatialNode() { TreeBillboardDetail::DestroyMesh(billboardMesh); }

void TreeBillboardLists::BeginFrame()
{
    for (TreeSpatialNode* leaf : visibleLeaves)
        leaf->billboardState = -1;
    previousLeaves.swap(visibleLeaves);
    visibleLeaves.clear();
    meshCandidates.clear();
    singleBillboards.clear();
}

void TreeBillboardLists::EndFrame()
{
    for (TreeSpatialNode* leaf : previousLeaves)
        if (leaf->billboardState == -1)
        {
            TreeBillboardDetail::DestroyMesh(leaf->billboardMesh);
            leaf->billboardState = 0;
        }
    previousLeaves.clear();
}

std::unique_ptr<TreeSpatialNode> BuildSpatialTree(const TreePlacement& placement, size_t maximumPerLeaf)
{
    const TreeDatabase& database = *placement.database;
    auto root = std::make_unique<TreeSpatialNode>();
    for (size_t i = 0; i < database.instances.size(); ++i)
    {
        const size_t prototype = size_t(database.instances[i].index);
        if (prototype < database.GetPrototypeData().size() &&
            database.GetPrototypeData()[prototype].kind == TreePrototypeKind::kMesh)
            root->instances.push_back(i);
    }
    if (root->instances.empty())
        return nullptr;
    TreeBillboardDetail::Split(*root, placement, maximumPerLeaf);
    return root;
}

void Traverse(TreeSpatialNode& node, const TreeBillboardView& view, const TreePlacement& placement,
              TreeDatabase& database, TreeBillboardLists& lists)
{
    using namespace TreeBillboardDetail;
    const Vector3f& camera = view.cameraPosition;
    const float d2 = SquaredDistanceXZ(camera, node.boundsMin, node.boundsMax);
    if (d2 > view.treeDistanceSquared)
        return;
    if (!node.IsLeaf())
    {
        const bool positive = Dot(node.splitNormal, camera) + node.splitDistance > 0.0f;
        Traverse(positive ? *node.right : *node.left, view, placement, database, lists);
        Traverse(positive ? *node.left : *node.right, view, placement, database, lists);
        return;
    }
    if (d2 <= view.fadeEndSquared)
    {
        for (size_t index : node.instances)
        {
            TreeInstance& instance = database.instances[index];
            const Vector3f world = placement.WorldPosition(instance);
            const float s = (world.x - camera.x) * (world.x - camera.x) + (world.z - camera.z) * (world.z - camera.z);
            instance.sqrDistanceToCamera = s;
            if (s >= view.treeDistanceSquared)
                continue;
            if (s >= view.fadeEndSquared && IntersectAABBFrustum(placement.TreeBox(instance), view.frustum))
                lists.singleBillboards.push_back(index);
            else
                lists.meshCandidates.push_back(index);
        }
        return;
    }
    const AABB box = MinMaxAABB(node.boundsMin, node.boundsMax).ToAABB();
    if (!IntersectAABBFrustum(box, view.frustum))
        return;
    const int column = camera.x <= node.boundsMin.x ? 0 : camera.x <= node.boundsMax.x ? 1 : 2;
    const int row = camera.z > node.boundsMax.z ? 0 : camera.z > node.boundsMin.z ? 1 : 2;
    node.sector = column + 3 * row;
    MakeVisible(node, view, placement, lists);
    if (node.sector != node.sortedSector)
    {
        node.sortedSector = node.sector;
        SortLeafIndices(node, database);
    }
}

ColorRGBA32 BillboardVertexColor(const TreeInstance& instance, bool linear)
{
    const UInt8 tint[4] = {instance.color.r, instance.color.g, instance.color.b, instance.color.a};
    const UInt8 light[4] = {instance.lightmapColor.r, instance.lightmapColor.g, instance.lightmapColor.b,
                            instance.lightmapColor.a};
    UInt8 packed[4];
    for (int c = 0; c < 4; ++c)
    {
        float value = (tint[c] / 255.0f) * (light[c] / 255.0f);
        if (linear && c < 3)
            value = GammaToLinear(value);
        packed[c] = UInt8(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    return ColorRGBA32(packed[0], packed[1], packed[2], packed[3]);
}

void FillBillboardMesh(Mesh& mesh, const std::vector<size_t>& instances, const TreePlacement& placement,
                       const TreeBillboardView& view, bool withIndices)
{
    const size_t count = std::min(instances.size(), kTreeBillboardsPerMesh);
    std::vector<Vector3f> positions(count * 4);
    std::vector<ColorRGBA32> colors(count * 4);
    std::vector<float> uv0(count * 8), uv1(count * 8);
    MinMaxAABB bounds;
    const std::vector<TreePrototypeData>& prototypes = placement.database->GetPrototypeData();
    for (size_t q = 0; q < count; ++q)
    {
        const TreeInstance& instance = placement.database->instances[instances[q]];
        const TreePrototypeData& P = prototypes[size_t(instance.index)];
        const Vector3f W = placement.WorldPosition(instance);
        const ColorRGBA32 c = BillboardVertexColor(instance, view.linearColors);
        const float F = instance.widthScale * P.scale.x, G = instance.heightScale * P.scale.y;
        const float L = P.treeHeight, T = P.treeTop, K = P.billboardWidth, N = std::max(L, K);
        const float pad = (N - L) * 0.5f;
        Rectf cell;
        if (view.cells != nullptr && size_t(instance.index) < view.cells->size())
            cell = (*view.cells)[size_t(instance.index)];
        const float u[4][2] = {{cell.x, -F * N / 2}, {cell.x + cell.width, -F * N / 2}, {cell.x, F * N / 2},
                               {cell.x + cell.width, F * N / 2}};
        const float bottom = -G * (L - T + pad), top = G * (T + pad);
        const float v[4][2] = {{-F * K / 2, bottom}, {F * K / 2, bottom}, {-F * K / 2, top}, {F * K / 2, top}};
        for (int corner = 0; corner < 4; ++corner)
        {
            const size_t vertex = q * 4 + size_t(corner);
            positions[vertex] = W;
            colors[vertex] = c;
            uv0[vertex * 2] = u[corner][0];
            uv0[vertex * 2 + 1] = u[corner][1];
            uv1[vertex * 2] = v[corner][0];
            uv1[vertex * 2 + 1] = v[corner][1];
        }
        const AABB box(Vector3f(W.x, W.y + G * (T - L / 2), W.z), Vector3f(F * K / 2, G * L / 2, F * K / 2));
        bounds.Encapsulate(box.GetMin());
        bounds.Encapsulate(box.GetMax());
    }
    // New vertices first drop the indices of the old ones.
    if (mesh.GetSubMeshCount() > 0)
        mesh.SetIndices(nullptr, 0, 0, kPrimitiveTriangles, Mesh::kIndices16Bit | Mesh::kIndicesSkipBounds);
    mesh.SetVertices(positions.data(), UInt32(positions.size()));
    mesh.SetColors32(colors.data(), UInt32(colors.size()));
    mesh.SetUv(0, uv0.data(), 2, UInt32(positions.size()));
    mesh.SetUv(1, uv1.data(), 2, UInt32(positions.size()));
    if (count > 0)
        mesh.SetBounds(bounds.ToAABB());
    if (withIndices)
    {
        std::vector<UInt32> quads(count);
        std::iota(quads.begin(), quads.end(), 0u);
        TreeBillboardDetail::SetQuadIndices(mesh, quads);
    }
}

size_t FillSingleBillboardMeshes(std::vector<Mesh*>& meshes, TreeBillboardLists& lists, const TreePlacement& placement,
                                 const TreeBillboardView& view)
{
    std::vector<size_t>& singles = lists.singleBillboards;
    const std::vector<TreeInstance>& all = placement.database->instances;
    std::sort(singles.begin(), singles.end(),
              [&](size_t a, size_t b) { return all[a].sqrDistanceToCamera > all[b].sqrDistanceToCamera; });
    size_t used = 0;
    for (size_t first = 0; first < singles.size(); first += kTreeBillboardsPerMesh, ++used)
    {
        if (used == meshes.size())
        {
            meshes.push_back(TreeBillboardDetail::NewBillboardMesh());
            meshes.back()->MarkDynamic();
        }
        const size_t last = std::min(singles.size(), first + kTreeBillboardsPerMesh);
        const std::vector<size_t> chunk(singles.begin() + long(first), singles.begin() + long(last));
        FillBillboardMesh(*meshes[used], chunk, placement, view, true);
    }
    return used;
}

void SetBillboardCameraProperties(ShaderPropertyBlock& block, const TreeImposter& imposter,
                                  const Vector3f& cameraPosition, float treeDistanceSquared)
{
    static const int32_t right = FastPropertyName::GetOrCreateIndex("_TreeBillboardCameraRight");
    static const int32_t up = FastPropertyName::GetOrCreateIndex("_TreeBillboardCameraUp");
    static const int32_t front = FastPropertyName::GetOrCreateIndex("_TreeBillboardCameraFront");
    static const int32_t position = FastPropertyName::GetOrCreateIndex("_TreeBillboardCameraPos");
    static const int32_t distances = FastPropertyName::GetOrCreateIndex("_TreeBillboardDistances");
    const Matrix4x4f& m = imposter.GetCameraToWorld();
    float a = 0.0f, b = 0.0f;
    imposter.GetFade(a, b);
    block.Clear();
    const float r[4] = {m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), 0.0f};
    const float u[4] = {m.Get(0, 1), m.Get(1, 1), m.Get(2, 1), b};
    const float f[4] = {m.Get(0, 2), m.Get(1, 2), m.Get(2, 2), 0.0f};
    const float p[4] = {cameraPosition.x, cameraPosition.y, cameraPosition.z, a};
    const float d[4] = {treeDistanceSquared, 0.0f, 0.0f, 0.0f};
    block.AddVector(right, r);
    block.AddVector(up, u);
    block.AddVector(front, f);
    block.AddVector(position, p);
    block.AddVector(distances, d);
}
