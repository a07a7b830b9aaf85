#pragma once
// Far mesh trees as camera-facing quads textured from the imposter atlas.
// A spatial tree of the kMesh instances (two halves per inner node) keeps
// one prebuilt billboard mesh per leaf, whose index buffer is re-sorted
// back to front only when the camera moves into another of nine sectors
// around the leaf. Leaves that reach into the mesh range are handled per
// instance: near trees become mesh candidates, far visible ones go into the
// meshes of single billboards. Indices are 16 bits, so no mesh ever holds
// more than kTreeBillboardsPerMesh trees: leaves that their geometry cannot
// split are split by count, and single billboards go out in chunks.
//
// Threading: main thread. Ownership: a node owns its children, its
// instance list and its mesh; the database is borrowed and must outlive
// the tree; the lists borrow the nodes.
#include <memory>
#include <vector>

#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Mesh;
class ShaderPropertyBlock;
class TreeImposter;

// Four vertices a tree, at most 65535 vertices a mesh.
constexpr size_t kTreeBillboardsPerMesh = 16383;
// The tree renderer's leaf size.
constexpr size_t kTreeBillboardsPerLeaf = 500;

// Where the instances of one terrain stand.
struct TreePlacement
{
    const TreeDatabase* database = nullptr;
    Vector3f terrainPosition{0, 0, 0};
    Vector3f terrainSize{1, 1, 1};

    Vector3f WorldPosition(const TreeInstance& instance) const;
    // The prototype's bounds scaled by (width, height, width) around the instance.
    AABB TreeBox(const TreeInstance& instance) const;
};

struct TreeSpatialNode
{
    TreeSpatialNode() = default;
    ~TreeSpatialNode();
    TreeSpatialNode(const TreeSpatialNode&) = delete;
    TreeSpatialNode& operator=(const TreeSpatialNode&) = delete;
    bool IsLeaf() const { return left == nullptr; }

    std::vector<size_t> instances; // instance indices; empty for inner nodes
    Vector3f boundsMin{1e30f, 1e30f, 1e30f}, boundsMax{-1e30f, -1e30f, -1e30f}; // world box of the tree boxes
    Mesh* billboardMesh = nullptr;
    int sortedSector = 0; // -1 forces a rebuild
    int sector = 0;
    Vector3f splitNormal{1, 0, 0};
    float splitDistance = 0.0f; // positive side: dot(splitNormal, p) + splitDistance > 0
    int billboardState = 0;     // 0 no mesh, 1 drawn this frame, -1 drawn last frame only
    std::unique_ptr<TreeSpatialNode> left, right; // positive and non-positive half
    int indexBuildCount = 0; // how often the index buffer was built (statistics)
};

// What one traversal hands to the tree renderer (instance indices, leaves).
struct TreeBillboardLists
{
    std::vector<size_t> meshCandidates;
    std::vector<size_t> singleBillboards;
    std::vector<TreeSpatialNode*> visibleLeaves;
    std::vector<TreeSpatialNode*> previousLeaves;

    // Before the traversal: last frame's leaves go to -1.
    void BeginFrame();
    // After it: leaves not seen again drop their meshes.
    void EndFrame();
};

// Null when the database has no kMesh instance.
std::unique_ptr<TreeSpatialNode> BuildSpatialTree(const TreePlacement& placement, size_t maximumPerLeaf);

struct TreeBillboardView
{
    const Plane* frustum = nullptr; // six planes
    Vector3f cameraPosition{0, 0, 0};
    float fadeEndSquared = 0.0f;
    float treeDistanceSquared = 0.0f;
    const std::vector<Rectf>* cells = nullptr; // the imposter's, one per prototype
    bool linearColors = false;
};

// Writes the instances' sqrDistanceToCamera, hence the non-const database.
void Traverse(TreeSpatialNode& node, const TreeBillboardView& view, const TreePlacement& placement,
              TreeDatabase& database, TreeBillboardLists& lists);

// Four vertices per instance (position, colour, uv0, uv1) and the bounds;
// with `withIndices` the quads in list order (at most kTreeBillboardsPerMesh).
void FillBillboardMesh(Mesh& mesh, const std::vector<size_t>& instances, const TreePlacement& placement,
                       const TreeBillboardView& view, bool withIndices);

// Sorts the single billboards farthest first and fills them into meshes of
// at most kTreeBillboardsPerMesh trees (made on demand, hide flags 61,
// dynamic; kept for the next frame). Returns how many hold trees.
size_t FillSingleBillboardMeshes(std::vector<Mesh*>& meshes, TreeBillboardLists& lists, const TreePlacement& placement,
                                 const TreeBillboardView& view);

// The billboard shader's camera values from the imposter's camera.
void SetBillboardCameraProperties(ShaderPropertyBlock& block, const TreeImposter& imposter,
                                  const Vector3f& cameraPosition, float treeDistanceSquared);

// The packed vertex colour: colour times lightmap colour, r, g, b through
// the sRGB-to-linear curve when `linear`.
ColorRGBA32 BillboardVertexColor(const TreeInstance& instance, bool linear);
