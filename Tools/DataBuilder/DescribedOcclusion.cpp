/*
 * Works in two stages. While the description is read, ParseOcclusionStatement checks the line and
 * stores it in the file. Later DescribeSceneSettings goes over the file's objects, turns them into
 * world-space boxes and hands these to kocc::BuildTome, whose bytes become a field of a new
 * SceneSettings object. SceneObjects is the index both kinds of box are looked up through, for the
 * transform chain and for the mesh. The cells must be gathered first, because renderers and
 * portals are matched against them, and the portals last, because their user IDs carry on from the
 * renderer count.
 */
#include "Tools/DataBuilder/DescribedOcclusion.h"

#include "Kits/Occlusion/Tome.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Meshes/Mesh.h"
#include "Tools/DataBuilder/DescribedValues.h"
#include "Tools/DataBuilder/Meshes/ProceduralMeshes.h"

#include <cerrno>
#include <cstdlib>
#include <map>

namespace
{
constexpr UInt16 kTransformClass = 4;
constexpr UInt16 kMeshFilterClass = 33;
constexpr UInt16 kMeshRendererClass = 23;
constexpr UInt16 kOcclusionPortalClass = 41;
constexpr UInt16 kOcclusionAreaClass = 192;
// The number of transforms LocalToWorld follows before it gives up: a chain of 1024 still passes,
// and one more is reported as a loop.
constexpr int kMaxHierarchyDepth = 1024;

const DescribedField* FindField(const std::vector<DescribedField>& fields, const char* name)
{
    for (const DescribedField& field : fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

// Falls back to `otherwise` only when the field is missing or has no values. Text that strtof
// cannot read gives 0 instead.
float FloatOf(const std::vector<DescribedField>& fields, const char* name, float otherwise)
{
    const DescribedField* field = FindField(fields, name);
    return field && !field->values.empty() ? std::strtof(field->values[0].c_str(), nullptr) : otherwise;
}

// A Vector3f-like record field (x, y, z), or `otherwise` when the object lacks it.
Vector3f VectorOf(const DescribedObject& object, const char* name, const Vector3f& otherwise)
{
    const DescribedField* field = FindField(object.fields, name);
    if (!field)
        return otherwise;
    // The fallback works per part: if m_Size holds only an x of 4 and `otherwise` is (1, 1, 1),
    // the result is (4, 1, 1).
    const std::vector<DescribedField>& parts = DescribedRecordFields(*field);
    return Vector3f(FloatOf(parts, "x", otherwise.x), FloatOf(parts, "y", otherwise.y), FloatOf(parts, "z", otherwise.z));
}

Quaternionf RotationOf(const DescribedObject& object)
{
    const DescribedField* field = FindField(object.fields, "m_LocalRotation");
    if (!field)
        return Quaternionf();
    const std::vector<DescribedField>& parts = DescribedRecordFields(*field);
    // With w falling back to 1 and the rest to 0, a record that lacks its parts still gives the
    // identity rotation.
    return Quaternionf(FloatOf(parts, "x", 0), FloatOf(parts, "y", 0), FloatOf(parts, "z", 0), FloatOf(parts, "w", 1));
}

// The local ID a reference field of this file points at; 0 for none or one into another file.
SInt64 ReferenceOf(const DescribedObject& object, const char* name)
{
    const DescribedField* field = FindField(object.fields, name);
    SInt64 fileID = 0, pathID = 0;
    // A reference is two values, the file ID and then the local ID: "0 5" gives 5, while "1 5"
    // gives 0 because file 1 is an external.
    if (!field || field->values.size() != 2 || !ParseValue(field->values[0], fileID) ||
        !ParseValue(field->values[1], pathID) || fileID != 0)
        return 0;
    return pathID;
}

// Looks up a file's objects by local ID, and its transforms and mesh filters by game object. It
// keeps a reference to the file and pointers into file.objects, so the file must outlive it and
// its object list must not change meanwhile.
class SceneObjects
{
public:
    explicit SceneObjects(const DescribedFile& file) : m_File(file)
    {
        for (const DescribedObject& object : file.objects)
        {
            m_ByID[object.localIdentifier] = &object;
            // Transforms and mesh filters are the only classes indexed here, so Sibling finds
            // nothing for another class until it is added to this test. A second component of the
            // same class on one game object replaces the first.
            if (object.classID == kTransformClass || object.classID == kMeshFilterClass)
                m_ComponentOf[{object.classID, ReferenceOf(object, "m_GameObject")}] = &object;
        }
    }

    const DescribedObject* Find(SInt64 localID) const
    {
        auto found = m_ByID.find(localID);
        return found == m_ByID.end() ? nullptr : found->second;
    }

    // The component of a class on the component's own game object.
    const DescribedObject* Sibling(const DescribedObject& component, UInt16 classID) const
    {
        auto found = m_ComponentOf.find({classID, ReferenceOf(component, "m_GameObject")});
        return found == m_ComponentOf.end() ? nullptr : found->second;
    }

    // The local-to-world matrix of a component's game object, its transform's
    // parents included; false for a hierarchy that loops.
    bool LocalToWorld(const DescribedObject& component, Matrix4x4f& out) const
    {
        out = Matrix4x4f();
        const DescribedObject* transform = Sibling(component, kTransformClass);
        // Climbs from the component's own transform to the root. The climb ends when m_Father is
        // null, points into another file or names an object that is not a transform.
        for (int depth = 0; transform; ++depth)
        {
            if (depth == kMaxHierarchyDepth)
                return false;
            Matrix4x4f local;
            local.SetTRS(VectorOf(*transform, "m_LocalPosition", Vector3f(0, 0, 0)), RotationOf(*transform),
                         VectorOf(*transform, "m_LocalScale", Vector3f(1, 1, 1)));
            // The parent's matrix goes on the left, so that a point passes through the child
            // first. With a child at x = 1 under a parent at x = 10 with scale 2, the child's
            // origin lands at 10 + 2 * 1 = 12; the other order would give 11.
            out = local * out;
            const DescribedObject* father = Find(ReferenceOf(*transform, "m_Father"));
            transform = father && father->classID == kTransformClass ? father : nullptr;
        }
        return true;
    }

    // The local box of a procedural mesh of the file; false when there is none.
    bool MeshBounds(SInt64 meshID, AABB& out) const
    {
        for (const DescribedMesh& mesh : m_File.meshes)
        {
            if (mesh.localIdentifier != meshID)
                continue;
            // The mesh is built only to read its bounds and dropped again, so two renderers that
            // share a mesh build it twice.
            BuiltMesh built = MakeProceduralMesh(mesh.shape, 0);
            out = built->GetBounds();
            return true;
        }
        return false;
    }

private:
    const DescribedFile& m_File;
    std::map<SInt64, const DescribedObject*> m_ByID;
    std::map<std::pair<UInt16, SInt64>, const DescribedObject*> m_ComponentOf;
};

kocc::Box ToTomeBox(const AABB& box)
{
    kocc::Box out;
    for (int i = 0; i < 3; ++i)
    {
        out.center[i] = box.m_Center[i];
        out.extent[i] = box.m_Extent[i];
    }
    return out;
}

// Boxes that only touch count as meeting: centers 0 and 2 with extents 1 and 1 are 2 apart, which
// is not more than 1 + 1. A gap on a single axis is enough to part them.
bool BoxesMeet(const kocc::Box& a, const kocc::Box& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(a.center[i] - b.center[i]) > a.extent[i] + b.extent[i])
            return false;
    return true;
}

std::string Named(const char* what, SInt64 localID)
{
    return std::string(what) + " " + std::to_string(localID);
}

// The world box of a component's own box (m_Center, m_Size in its game object's space).
bool PlacedVolume(const SceneObjects& scene, const DescribedObject& component, kocc::Box& out, std::string& error)
{
    Matrix4x4f localToWorld;
    if (!scene.LocalToWorld(component, localToWorld))
    {
        error = "the transform hierarchy of " + Named(component.className.c_str(), component.localIdentifier) + " loops";
        return false;
    }
    // AABB takes a center and a half size, hence the 0.5: an m_Size of (4, 2, 2) becomes an extent
    // of (2, 1, 1). A volume without m_Size is a unit cube.
    const AABB local(VectorOf(component, "m_Center", Vector3f(0, 0, 0)),
                     VectorOf(component, "m_Size", Vector3f(1, 1, 1)) * 0.5f);
    AABB world;
    TransformAABBByMatrixCorners(local, localToWorld, world);
    out = ToTomeBox(world);
    return true;
}

// The order of `out` matters, since it decides each renderer's user ID: the order of the line when
// IDs are named, otherwise the order of file.objects. An ID named twice is listed twice.
bool StaticRenderers(const DescribedFile& file, const SceneObjects& scene, const DescribedOcclusion& occlusion,
                     std::vector<const DescribedObject*>& out, std::string& error)
{
    // An empty list can only mean a line without `static`, because ParseOcclusionLine refuses
    // `static` with no IDs after it.
    if (occlusion.staticRenderers.empty())
    {
        for (const DescribedObject& object : file.objects)
            if (object.classID == kMeshRendererClass)
                out.push_back(&object);
        return true;
    }
    for (SInt64 localID : occlusion.staticRenderers)
    {
        const DescribedObject* renderer = scene.Find(localID);
        if (!renderer || renderer->classID != kMeshRendererClass)
        {
            error = Named("object", localID) + " is not a MeshRenderer of file '" + file.name + "'";
            return false;
        }
        out.push_back(renderer);
    }
    return true;
}

bool RendererBox(const SceneObjects& scene, const DescribedObject& renderer, kocc::Box& out, std::string& error)
{
    // The mesh is reached by way of the game object: the renderer's m_GameObject leads to the mesh
    // filter there, and that filter's m_Mesh to a mesh line with the same local ID.
    const DescribedObject* filter = scene.Sibling(renderer, kMeshFilterClass);
    AABB local;
    if (!filter || !scene.MeshBounds(ReferenceOf(*filter, "m_Mesh"), local))
    {
        error = Named("renderer", renderer.localIdentifier) + " has no mesh filter with a mesh line of its file";
        return false;
    }
    Matrix4x4f localToWorld;
    if (!scene.LocalToWorld(renderer, localToWorld))
    {
        error = "the transform hierarchy of " + Named("renderer", renderer.localIdentifier) + " loops";
        return false;
    }
    AABB world;
    TransformAABBByMatrixCorners(local, localToWorld, world);
    out = ToTomeBox(world);
    return true;
}

// Flattens the IDs into pairs of file ID and local ID, the form ReferenceOf reads: 7 and 9 become
// "0", "7", "0", "9", where 0 is this file.
DescribedField ReferenceArray(const char* type, const char* name, const std::vector<SInt64>& localIDs)
{
    DescribedField field;
    field.type = type;
    field.name = name;
    for (SInt64 localID : localIDs)
    {
        field.values.push_back("0");
        field.values.push_back(std::to_string(localID));
    }
    return field;
}
} // namespace

bool ParseOcclusionLine(const std::vector<std::string>& arguments, DescribedOcclusion& occlusion, std::string& error)
{
    // Accepts "50" and "50 static 7 9", but not "50 static". On failure `occlusion` may be partly
    // filled, so the caller must drop it.
    bool ok = !arguments.empty() && ParseValue(arguments[0], occlusion.localIdentifier) &&
              (arguments.size() == 1 || (arguments[1] == "static" && arguments.size() > 2));
    for (size_t i = 2; ok && i < arguments.size(); ++i)
    {
        SInt64 renderer = 0;
        ok = ParseValue(arguments[i], renderer);
        occlusion.staticRenderers.push_back(renderer);
    }
    if (!ok)
        error = "occlusion needs: local ID, then optionally static and the local IDs of mesh renderers";
    return ok;
}

// `out` is assigned only after every check has passed, so a failure leaves it as it was.
bool DescribeSceneSettings(const DescribedFile& file, const DescribedOcclusion& occlusion, DescribedObject& out,
                           std::string& error)
{
    const SceneObjects scene(file);
    kocc::TomeDescription tome;
    for (const DescribedObject& object : file.objects)
    {
        if (object.classID != kOcclusionAreaClass)
            continue;
        // The cell's place in this list is its number from here on: the bit in a renderer's
        // cellMask and the index in a gate's cells.
        tome.cells.emplace_back();
        if (!PlacedVolume(scene, object, tome.cells.back(), error))
            return false;
    }
    // This has to come before the renderers: their masks have 64 bits, and shifting by a cell
    // number of 64 or more would be undefined.
    if (tome.cells.size() > size_t(kocc::kMaxCells))
    {
        error = "file '" + file.name + "' has " + std::to_string(tome.cells.size()) + " occlusion areas; at most " +
                std::to_string(kocc::kMaxCells) + " make cells";
        return false;
    }

    std::vector<const DescribedObject*> renderers;
    if (!StaticRenderers(file, scene, occlusion, renderers, error))
        return false;
    std::vector<SInt64> rendererIDs;
    for (const DescribedObject* renderer : renderers)
    {
        kocc::Object object;
        // Taken before the push, so it is the renderer's own index. tome.objects and rendererIDs
        // grow together, which keeps user IDs and m_PVSObjectsArray in step.
        object.userID = static_cast<int32_t>(tome.objects.size());
        if (!RendererBox(scene, *renderer, object.bounds, error))
            return false;
        // A renderer that meets cells 0 and 2 gets bits 1 and 4, a mask of 5. One that meets no
        // cell is still added.
        for (size_t cell = 0; cell < tome.cells.size(); ++cell)
            if (BoxesMeet(object.bounds, tome.cells[cell]))
                object.cellMask |= uint64_t(1) << cell;
        tome.objects.push_back(object);
        rendererIDs.push_back(renderer->localIdentifier);
    }

    std::vector<SInt64> portalIDs;
    for (const DescribedObject& portal : file.objects)
    {
        if (portal.classID != kOcclusionPortalClass)
            continue;
        kocc::Gate gate;
        // Portals are numbered on from the renderers: with 3 renderers the second portal gets 3 +
        // 1 = 4. This needs tome.objects to be complete by now.
        gate.userID = static_cast<int32_t>(tome.objects.size() + portalIDs.size());
        if (!PlacedVolume(scene, portal, gate.bounds, error))
            return false;
        std::vector<uint32_t> joined;
        for (size_t cell = 0; cell < tome.cells.size(); ++cell)
            if (BoxesMeet(gate.bounds, tome.cells[cell]))
                joined.push_back(static_cast<uint32_t>(cell));
        // Since touching counts, a flat portal on the wall shared by two areas meets both. One
        // that also reaches a third area is refused rather than joined to an arbitrary pair.
        if (joined.size() != 2)
        {
            error = Named("portal", portal.localIdentifier) + " meets " + std::to_string(joined.size()) +
                    " occlusion areas; a portal joins two";
            return false;
        }
        gate.cells[0] = joined[0];
        gate.cells[1] = joined[1];
        tome.gates.push_back(gate);
        portalIDs.push_back(portal.localIdentifier);
    }

    const std::vector<uint8_t> bytes = kocc::BuildTome(tome);
    if (bytes.empty())
    {
        error = "the scene's occlusion data exceeds what a tome holds (" + std::to_string(tome.objects.size()) +
                " renderers, " + std::to_string(tome.gates.size()) + " portals)";
        return false;
    }
    out = DescribedObject();
    out.localIdentifier = occlusion.localIdentifier;
    out.classID = 29;
    out.className = "SceneSettings";
    out.line = occlusion.line;
    DescribedField data;
    data.type = "UInt8[]";
    data.name = "m_PVSData";
    // Described fields hold their values as text, so each byte is written out in decimal: 0xFF
    // becomes "255".
    for (uint8_t byte : bytes)
        data.values.push_back(std::to_string(byte));
    out.fields.push_back(data);
    out.fields.push_back(DescribedField{"align", "", {}, 0, nullptr, {}});
    out.fields.push_back(ReferenceArray("PPtr<Renderer>[]", "m_PVSObjectsArray", rendererIDs));
    out.fields.push_back(ReferenceArray("PPtr<OcclusionPortal>[]", "m_PVSPortalsArray", portalIDs));
    return true;
}

bool ParseOcclusionStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedOcclusion occlusion;
    occlusion.line = line;
    // The ID is claimed only once the line has parsed, so a malformed line takes no ID from the
    // file.
    if (!ParseOcclusionLine(tokens.Arguments(), occlusion, error) ||
        !ClaimLocalID(occlusion.localIdentifier, file, error))
        return false;
    if (!file.occlusion.empty())
    {
        error = "file '" + file.name + "' has an occlusion line already";
        return false;
    }
    file.occlusion.push_back(occlusion);
    return true;
}
