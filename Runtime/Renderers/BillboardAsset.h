#pragma once
// BillboardAsset (class 226): the flat stand-in of a tree seen from afar: a
// small 2D mesh in units of a width x height frame starting `bottom` above
// the ground point, the atlas rectangles of the tree's images rendered from
// different directions (z and w negative for an image stored rotated), and
// the material that draws them. It never draws itself: billboard renderers
// and terrain trees draw it through the BillboardBatchManager.
//
// Threading: main thread (reads on the loading thread before publication).
// Ownership: the object model owns the asset; its renderers link into
// m_Users and hear when it is deleted or reloaded.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Objects/ResourceUserList.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

namespace Kyvex
{
class Material;
}

class BillboardAsset : public NamedObject
{
public:
    static constexpr int kClassID = 226;
    // Vertices of one asset are numbered by 16-bit indices.
    static constexpr size_t kMaxVertices = 65536;

    BillboardAsset(MemLabelIdentifier label, int mode);
    ~BillboardAsset() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void ResetToDefaults() override;

    float width = 0.0f, bottom = 0.0f, height = 0.0f;
    std::vector<Vector4f> imageTexCoords; // one atlas rectangle per image
    std::vector<uint8_t> rotated;         // one flag per image
    std::vector<Vector2f> vertices;       // frame units
    std::vector<uint16_t> indices;        // triangle list
    PPtr<Kyvex::Material> material;

    void AddUser(ResourceUserNode& node) { m_Users.push_back(node); }

private:
    // Drops geometry that 16-bit draws cannot hold: more than 65,536
    // vertices or an index past the vertices (with an error).
    void ValidateGeometry();

    List<ResourceUser> m_Users;
};
