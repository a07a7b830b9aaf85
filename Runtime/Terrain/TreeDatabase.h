#pragma once
// The tree block of a TerrainData: the tree prototypes (a prefab and a bend
// factor each) and the placed tree instances, as stored. The detail block
// writes these two arrays in the middle of its own stream. The prepared
// per-prototype records the tree renderer draws from come with the trees.
//
// Threading: read on the loading thread before publication, used on the
// main thread. Ownership: the block owns its arrays; prefabs are
// references only.
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"

class TerrainData;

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
};
