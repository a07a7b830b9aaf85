#pragma once
// The tree block of a TerrainData: the tree prototypes (a prefab and a bend
// factor each) and the placed tree instances, as stored, and one prepared
// record per prototype that says how the tree renderer draws it (a single
// mesh with its material copies, or a prefab with an LODGroup). The detail
// block writes the two stored arrays in the middle of its own stream.
//
// Threading: read on the loading thread before publication, prepared and
// used on the main thread. Ownership: the block owns its arrays and the
// records own their material copies (released by ReleasePrototypeMaterials
// before the asset goes); prefabs are references only.
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"

class TerrainData;
namespace Kyvex
{
class Material;
}

// A packed colour stored as "ColorRGBA" (version 2) with one "rgba" word
// whose bytes keep the order r, g, b, a in files of either byte order.
struct StoredTreeColor
{
    ColorRGBA32& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        UInt32 rgba = UInt32(color.r) | UInt32(color.g) << 8 | UInt32(color.b) << 16 | UInt32(color.a) << 24;
        if (transfer.ConvertEndianess())
            rgba = __builtin_bswap32(rgba);
        transfer.Transfer(rgba, "rgba", 1);
        if (transfer.ConvertEndianess())
            rgba = __builtin_bswap32(rgba);
        color = ColorRGBA32(UInt8(rgba), UInt8(rgba >> 8), UInt8(rgba >> 16), UInt8(rgba >> 24));
    }
};

// One placed tree; 36 bytes when stored.
struct TreeInstance
{
    Vector3f position{0.0f, 0.0f, 0.0f}; // 0..1 of the terrain's size on each axis
    float widthScale = 0.0f;
    float heightScale = 0.0f;
    float rotation = 0.0f; // radians about world up
    ColorRGBA32 color;
    ColorRGBA32 lightmapColor;
    SInt32 index = 0; // into the prototype list
    float sqrDistanceToCamera = 0.0f; // written by the tree renderer; never stored

    static const char* GetTypeString() { return "TreeInstance"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position", 0x200000);
        transfer.Transfer(widthScale, "widthScale");
        transfer.Transfer(heightScale, "heightScale");
        transfer.Transfer(rotation, "rotation");
        StoredTreeColor storedColor{color};
        transfer.Transfer(storedColor, "color");
        StoredTreeColor storedLightmapColor{lightmapColor};
        transfer.Transfer(storedLightmapColor, "lightmapColor");
        transfer.Transfer(index, "index");
    }
};

// One tree kind; 16 bytes when stored.
struct TreePrototype
{
    PPtr<Kyvex::GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(prefab, "prefab");
        transfer.Transfer(bendFactor, "bendFactor");
    }
};

enum class TreePrototypeKind : SInt32
{
    kInvalid = 0,  // drawn by no renderer
    kMesh = 1,     // a prefab with a MeshFilter and a renderer
    kLODGroup = 2, // a prefab with an LODGroup
};

// How one prototype is drawn, prepared from its prefab. The size figures,
// the material arrays and the bend factor are filled for kMesh only.
struct TreePrototypeData
{
    int prefab = 0; // instance IDs
    TreePrototypeKind kind = TreePrototypeKind::kInvalid;
    int lodGroup = 0;          // kLODGroup
    int billboardRenderer = 0; // kLODGroup: the one in the last LOD, 0 for none
    int mesh = 0;              // kMesh
    AABB bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)}; // local, multiplied by scale
    Vector3f scale{1.0f, 1.0f, 1.0f};                  // the prefab's world scale
    // Per material of the prefab's renderer.
    std::vector<float> halfOverCutoff;                // 0.5 / "_Cutoff", 1 without
    std::vector<Kyvex::Material*> materials;          // copies that draw mesh trees
    std::vector<ColorRGBAf> materialColors;           // "_Color", white without
    std::vector<Kyvex::Material*> billboardMaterials; // copies on the "BillboardShader"
    // Unscaled, in the prefab's local units.
    float treeHeight = 1.0f;
    float treeTop = 1.0f;
    float billboardWidth = 1.0f;
    float billboardAspect = 1.0f; // billboardWidth / treeHeight
    float bendFactor = 0.0f;

    // translation(worldPosition) x rotation x scale: the record's scale times
    // the instance's width (x, z) and height (y); LOD-group trees turn by
    // the instance's rotation about +y, mesh trees never turn.
    Matrix4x4f GetInstanceMatrix(const TreeInstance& instance, const Vector3f& worldPosition) const;
};

class TreeDatabase
{
public:
    explicit TreeDatabase(TerrainData* owner) : m_Owner(owner) {}

    std::vector<TreePrototype> prototypes;
    std::vector<TreeInstance> instances;
    // Set when the data were read from a detail block of version 1 or lower:
    // prototype preparation then ignores the prefab's own scale.
    UInt8 legacyScale = 0;

    // Clamps every instance's position to 0..1 and removes the instances
    // whose prototype index is outside the list (order kept), then logs
    // "Tree removed: invalid prototype %d" once per distinct index, ascending.
    void RemoveTreesWithInvalidPrototypes();

    // Rebuilds one record per prototype from its prefab (the old records'
    // material copies are destroyed first), logging why a prototype cannot
    // be drawn, then tells the owner's users to drop their renderers.
    void RefreshPrototypes();
    // Destroys every material copy of the records; before the asset goes.
    void ReleasePrototypeMaterials();
    const std::vector<TreePrototypeData>& GetPrototypeData() const { return m_PrototypeData; }

    // The two arrays in stored order; the enclosing detail block transfers
    // them and answers whether it was stored with an older version.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(instances, "m_TreeInstances");
        transfer.Transfer(prototypes, "m_TreePrototypes");
    }

private:
    TerrainData* m_Owner;
    std::vector<TreePrototypeData> m_PrototypeData;
};
