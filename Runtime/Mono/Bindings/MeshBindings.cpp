// Bindings of KyvexEngine.Mesh and KyvexEngine.MeshFilter: meshes made by
// scripts, vertex attributes and indices as script arrays or lists, bounds
// and recalculation, and the filter's mesh references.
//
// A mesh not marked readable keeps no CPU copy for scripts: every vertex and
// index accessor then logs which access was refused (with the mesh's name),
// getters answer an empty array and setters change nothing. Absent channels
// read as empty arrays. A null array or list hands the mesh no data (never
// the address of element 0 of nothing), which removes the channel.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// ScriptingGetNativeReceiver yields a reference, so the bindings below use the mesh without a null
// test; arguments that may be null go through ScriptingGetNativeObject instead.
Mesh& Self(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<Mesh>(self); }

// Logs "<refusal> on mesh '<name>'" when the mesh is not readable.
bool Readable(const Mesh& mesh, const char* refusal)
{
    // The message is put together only on refusal, so a readable mesh pays for no string work.
    if (mesh.GetIsReadable())
        return true;
    // A refusal of "Not allowed to access uv2" on a mesh called Rock logs "Not allowed to access
    // uv2 on mesh 'Rock'".
    ErrorString((std::string(refusal) + " on mesh '" + mesh.GetName() + "'").c_str());
    return false;
}

// Elements handed to the mesh: an array's, or the used part of a list's
// backing array; no data for null or empty.
struct ElementSpan
{
    // Borrowed, not copied: it points at element 0 inside the script's own array, so a span is
    // used up within the binding call that made it and is never stored.
    const void* data = nullptr;
    // Counts elements, not bytes or floats. The defaults of null and 0 are what an empty braced
    // return gives, and both ArraySpan and ListSpan use that as their "no data" answer.
    uint32_t count = 0;
};

// Takes the count from the caller because a list uses only part of its backing array. The count is
// not compared with the array's length, so it must not exceed it.
ElementSpan ArraySpan(ScriptingArrayPtr array, int elementSize, uint32_t count)
{
    // A zero count is caught here along with null, since an empty array has no element 0 whose
    // address could be taken.
    if (array == nullptr || count == 0)
        return {};
    return {ScriptingArrayElementAddress(array, 0, elementSize), count};
}

// For a plain array every element is in use, so its length is the count.
ElementSpan ArraySpan(ScriptingArrayPtr array, int elementSize)
{
    return ArraySpan(array, elementSize, ScriptingArrayLength(array));
}

// Reads the list's fields straight from its memory, at the offsets the scripting layout gives,
// without calling into managed code. The backing array is usually longer than the list: with 5
// items in an array of 8, the span covers 5 and the 3 spare slots never reach the mesh.
ElementSpan ListSpan(ScriptingObjectPtr list, int elementSize)
{
    if (list == nullptr)
        return {};
    const ScriptingLayout& layout = GetScriptingLayout();
    const char* base = reinterpret_cast<const char*>(list);
    const auto items = *reinterpret_cast<ScriptingArrayPtr const*>(base + layout.listItemsOffset);
    const int32_t size = *reinterpret_cast<const int32_t*>(base + layout.listSizeOffset);
    // The sign is tested before the cast, because a size of -1 cast to unsigned would become
    // 4294967295 elements. A zero size or a null backing array ends as the empty span.
    return ArraySpan(items, elementSize, size > 0 ? static_cast<uint32_t>(size) : 0u);
}

// A new array of the element class with one element per vertex, filled by
// `fill`; empty when the channel is absent.
template<class Element, class Fill>
ScriptingArrayPtr ChannelArray(Mesh& mesh, ScriptingClassPtr elementClass, int channel, Fill fill)
{
    // The available channels are a bit mask indexed by channel number, so channel 3 is tested with
    // the value 8.
    const bool present = (mesh.GetAvailableChannels() & (1u << channel)) != 0;
    const uint32_t count = present ? mesh.GetVertexCount() : 0;
    // sizeof(Element) must equal the size of the managed element class, since `fill` writes native
    // values directly into the array's storage.
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, sizeof(Element), static_cast<int>(count));
    // `fill` gets the address of element 0 and writes one element per vertex from there. With no
    // elements there is no such address, so it is not called at all.
    if (count > 0)
        fill(&ScriptingArrayElement<Element>(array, 0));
    return array;
}

// What a refused getter returns: scripts get a real array of length 0 with the right element type,
// not null.
template<class Element>
ScriptingArrayPtr EmptyArray(ScriptingClassPtr elementClass)
{
    return ScriptingArrayNew(elementClass, sizeof(Element), 0);
}

const CommonScriptingClasses& Classes() { return GetCommonScriptingClasses(); }

// The native mesh is created and given its defaults first, then tied to the managed object, and
// only then awakened, so the wrapper is already connected when AwakeAfterLoad runs.
void Mesh_Internal_Create(ScriptingObjectPtr managed)
{
    constexpr int kAwakeFromScript = 4;
    // CreateByClassID returns the general object type; the cast down is valid because the class ID
    // asked for is Mesh's own.
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
    mesh->ResetToDefaults();
    ConnectScriptingWrapperToObject(managed, mesh);
    mesh->AwakeAfterLoad(kAwakeFromScript);
}

// Has no readability test, unlike the vertex and index accessors, so it also acts on a mesh whose
// data scripts may not read.
void Mesh_Clear(ScriptingObjectPtr self, uint8_t keepVertexLayout) { Self(self).Clear(keepVertexLayout != 0); }

ScriptingArrayPtr Mesh_get_vertices(ScriptingObjectPtr self)
{
    Mesh& mesh = Self(self);
    if (!Readable(mesh, "Not allowed to access vertices"))
        return EmptyArray<Vector3f>(Classes().vector3);
    // The lambda captures the mesh by reference, which is sound because ChannelArray runs it
    // before returning and keeps nothing.
    return ChannelArray<Vector3f>(mesh, Classes().vector3, kShaderChannelVertex, [&](Vector3f* out) { mesh.GetVertices(out); });
}

ScriptingArrayPtr Mesh_get_normals(ScriptingObjectPtr self)
{
    Mesh& mesh = Self(self);
    if (!Readable(mesh, "Not allowed to access normals"))
        return EmptyArray<Vector3f>(Classes().vector3);
    return ChannelArray<Vector3f>(mesh, Classes().vector3, kShaderChannelNormal, [&](Vector3f* out) { mesh.GetNormals(out); });
}

ScriptingArrayPtr Mesh_get_tangents(ScriptingObjectPtr self)
{
    Mesh& mesh = Self(self);
    if (!Readable(mesh, "Not allowed to access tangents"))
        return EmptyArray<Vector4f>(Classes().vector4);
    // GetTangents writes plain floats, so it is given the x of the first vector; the four floats
    // of each Vector4f follow one another in the array.
    return ChannelArray<Vector4f>(mesh, Classes().vector4, kShaderChannelTangent,
                                  [&](Vector4f* out) { mesh.GetTangents(&out->x); });
}

// Shared by uv and uv2. `set` picks both the channel bit to test and the set to read, which relies
// on the texture coordinate channels being numbered consecutively from kShaderChannelTexCoord0.
ScriptingArrayPtr UvArray(ScriptingObjectPtr self, int set, const char* refusal)
{
    Mesh& mesh = Self(self);
    if (!Readable(mesh, refusal))
        return EmptyArray<Vector2f>(Classes().vector2);
    // The 2 is the number of floats per vertex and has to agree with the Vector2f elements of the
    // array being filled.
    return ChannelArray<Vector2f>(mesh, Classes().vector2, kShaderChannelTexCoord0 + set,
                                  [&](Vector2f* out) { mesh.GetUv(set, &out->x, 2); });
}

ScriptingArrayPtr Mesh_get_uv(ScriptingObjectPtr self) { return UvArray(self, 0, "Not allowed to access uv"); }
ScriptingArrayPtr Mesh_get_uv2(ScriptingObjectPtr self) { return UvArray(self, 1, "Not allowed to access uv2"); }

ScriptingArrayPtr Mesh_get_colors32(ScriptingObjectPtr self)
{
    Mesh& mesh = Self(self);
    if (!Readable(mesh, "Not allowed to access colors"))
        return EmptyArray<ColorRGBA32>(Classes().color32);
    return ChannelArray<ColorRGBA32>(mesh, Classes().color32, kShaderChannelColor,
                                     [&](ColorRGBA32* out) { mesh.GetColors32(out); });
}

// Common end of the array property and the list method, which differ only in how they build the
// span. An empty span is still passed on, as that is how a channel gets removed.
void SetVertices(ScriptingObjectPtr self, ElementSpan span)
{
    Mesh& mesh = Self(self);
    if (Readable(mesh, "Not allowed to access vertices"))
        mesh.SetVertices(static_cast<const Vector3f*>(span.data), span.count);
}

void SetNormals(ScriptingObjectPtr self, ElementSpan span)
{
    Mesh& mesh = Self(self);
    if (Readable(mesh, "Not allowed to access normals"))
        mesh.SetNormals(static_cast<const Vector3f*>(span.data), span.count);
}

// `dimension` is the number of floats per vertex and span.count the number of vertices: 4 elements
// of dimension 3 make SetUv read 12 floats.
void SetUvs(ScriptingObjectPtr self, int set, int dimension, ElementSpan span, const char* refusal)
{
    Mesh& mesh = Self(self);
    if (Readable(mesh, refusal))
        mesh.SetUv(set, static_cast<const float*>(span.data), dimension, span.count);
}

void Mesh_set_vertices(ScriptingObjectPtr self, ScriptingArrayPtr values) { SetVertices(self, ArraySpan(values, sizeof(Vector3f))); }
void Mesh_SetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list) { SetVertices(self, ListSpan(list, sizeof(Vector3f))); }
void Mesh_set_normals(ScriptingObjectPtr self, ScriptingArrayPtr values) { SetNormals(self, ArraySpan(values, sizeof(Vector3f))); }
void Mesh_SetNormalsInternal(ScriptingObjectPtr self, ScriptingObjectPtr list) { SetNormals(self, ListSpan(list, sizeof(Vector3f))); }

void Mesh_SetTangentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    Mesh& mesh = Self(self);
    const ElementSpan span = ListSpan(list, sizeof(Vector4f));
    // SetTangents takes a float pointer, yet the count stays in whole tangents of four floats
    // each.
    if (Readable(mesh, "Not allowed to access tangents"))
        mesh.SetTangents(static_cast<const float*>(span.data), span.count);
}

void Mesh_set_uv(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    SetUvs(self, 0, 2, ArraySpan(values, sizeof(Vector2f)), "Not allowed to access uv");
}

void Mesh_set_uv2(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    SetUvs(self, 1, 2, ArraySpan(values, sizeof(Vector2f)), "Not allowed to access uv2");
}

// A null list removes the channel whatever the dimension asked.
void Mesh_SetUVInternal(ScriptingObjectPtr self, ScriptingObjectPtr list, int channel, int dimension)
{
    // Three components give elements of 12 bytes. A dimension of zero or less is treated as 1
    // here, only to keep the element size positive; SetUvs still receives the value the script
    // passed.
    const int elementSize = static_cast<int>(sizeof(float)) * (dimension > 0 ? dimension : 1);
    // With a null list the dimension is replaced by 2, so SetUv gets a fixed, valid one alongside
    // the empty span. An empty but non-null list keeps the dimension asked for.
    SetUvs(self, channel, list != nullptr ? dimension : 2, ListSpan(list, elementSize), "Not allowed to access uvs");
}

void Mesh_SetColors32Internal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    Mesh& mesh = Self(self);
    const ElementSpan span = ListSpan(list, sizeof(ColorRGBA32));
    if (Readable(mesh, "Not allowed to access colors"))
        mesh.SetColors32(static_cast<const ColorRGBA32*>(span.data), span.count);
}

// Copies one by one because the mesh's indices are unsigned and the script's array holds signed
// ints. An empty vector gives an empty array, which is also how the index getters answer a
// refusal.
ScriptingArrayPtr IndexArray(const std::vector<UInt32>& indices)
{
    ScriptingArrayPtr array = ScriptingArrayNew(Classes().int32, sizeof(int32_t), static_cast<int>(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i)
        ScriptingArrayElement<int32_t>(array, i) = static_cast<int32_t>(indices[i]);
    return array;
}

ScriptingArrayPtr Mesh_get_triangles(ScriptingObjectPtr self)
{
    Mesh& mesh = Self(self);
    // Stays empty when access is refused, so both outcomes share the return below.
    std::vector<UInt32> indices;
    if (Readable(mesh, "Not allowed to access triangles"))
        mesh.GetTriangles(indices);
    return IndexArray(indices);
}

ScriptingArrayPtr Mesh_GetIndices(ScriptingObjectPtr self, int subMesh)
{
    Mesh& mesh = Self(self);
    std::vector<UInt32> indices;
    // A negative sub-mesh number arrives as a large unsigned one: -1 becomes 4294967295.
    if (Readable(mesh, "Not allowed to call GetIndices()"))
        mesh.GetIndices(indices, static_cast<UInt32>(subMesh));
    return IndexArray(indices);
}

// Replaces every sub-mesh by one holding the triangles.
void Mesh_set_triangles(ScriptingObjectPtr self, ScriptingArrayPtr triangles)
{
    Mesh& mesh = Self(self);
    // Tested before anything is changed, so a refused call leaves the existing sub-meshes alone.
    if (!Readable(mesh, "Not allowed to access triangles"))
        return;
    const ElementSpan span = ArraySpan(triangles, sizeof(int32_t));
    // Comes before SetIndices so that sub-mesh 0 is there to receive them and others are dropped.
    // It runs for a null array too, which leaves one sub-mesh given no indices.
    mesh.SetSubMeshCount(1);
    // The count is of indices, not triangles: two triangles pass 6.
    mesh.SetIndices(span.data, span.count, 0, kPrimitiveTriangles, 0);
}

// Writes only the sub-mesh named and leaves the sub-mesh count as it is, where set_triangles first
// cuts it to one.
void Mesh_SetTrianglesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list, int subMesh)
{
    Mesh& mesh = Self(self);
    if (!Readable(mesh, "Not allowed to call SetTriangles()"))
        return;
    const ElementSpan span = ListSpan(list, sizeof(int32_t));
    mesh.SetIndices(span.data, span.count, static_cast<UInt32>(subMesh), kPrimitiveTriangles, 0);
}

// Needs no readable mesh, as it copies out the bounds the mesh holds and touches no vertex data.
void Mesh_get_bounds(ScriptingObjectPtr self, AABB* out) { *out = Self(self).GetBounds(); }

void Mesh_RecalculateBounds(ScriptingObjectPtr self)
{
    Mesh& mesh = Self(self);
    // A refused mesh keeps the bounds it had; otherwise the work is left to NotifyBoundsChanged.
    if (Readable(mesh, "Not allowed to call RecalculateBounds()"))
        mesh.NotifyBoundsChanged();
}

void Mesh_RecalculateNormals(ScriptingObjectPtr self)
{
    Mesh& mesh = Self(self);
    if (Readable(mesh, "Not allowed to call RecalculateNormals()"))
        mesh.RecalculateNormals();
}

MeshFilter& Filter(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<MeshFilter>(self); }

// Wraps the mesh object the filter hands back, where get_sharedMesh starts from the stored
// instance ID.
ScriptingObjectPtr MeshFilter_get_mesh(ScriptingObjectPtr self) { return ScriptingWrapperFor(Filter(self).GetInstantiatedMesh()); }

// The mesh's native object decides: a destroyed mesh sets none.
void MeshFilter_set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    Mesh* native = ScriptingGetNativeObject<Mesh>(mesh);
    // ID 0 stands for no mesh. This setter stores through SetSharedMesh, so it and set_sharedMesh
    // write the same reference.
    Filter(self).SetSharedMesh(native != nullptr ? native->GetInstanceID() : 0);
}

ScriptingObjectPtr MeshFilter_get_sharedMesh(ScriptingObjectPtr self)
{
    // Works from the ID alone; finding the object behind it is left to the wrapper lookup.
    return ScriptingWrapperForInstanceID(Filter(self).GetSharedMeshID());
}

// The script object's own instance ID, so a mesh not loaded yet still counts.
void MeshFilter_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    // Only a null script object gives 0 here. A script object whose native mesh is gone still
    // passes its ID, whereas set_mesh would store 0 for it.
    Filter(self).SetSharedMesh(mesh != nullptr ? ScriptingObjectGetInstanceID(mesh) : 0);
}
} // namespace

// Each script-side method reaches its function only through this table, so a new binding needs a
// row here as well as a function above.
void RegisterMeshBindings()
{
    const struct
    {
        // Holds the full class and method name, since the table serves both Mesh and MeshFilter.
        // It must match the managed declaration exactly.
        const char* name;
        // The signature is lost in this pointer, so the compiler cannot check a function against
        // its managed declaration; parameters and return type have to be kept in step by hand.
        const void* function;
    } bindings[] = {
        {"KyvexEngine.Mesh::Internal_Create", SCRIPTING_BINDING(Mesh_Internal_Create)},
        {"KyvexEngine.Mesh::Clear", SCRIPTING_BINDING(Mesh_Clear)},
        {"KyvexEngine.Mesh::get_vertices", SCRIPTING_BINDING(Mesh_get_vertices)},
        {"KyvexEngine.Mesh::set_vertices", SCRIPTING_BINDING(Mesh_set_vertices)},
        {"KyvexEngine.Mesh::get_normals", SCRIPTING_BINDING(Mesh_get_normals)},
        {"KyvexEngine.Mesh::set_normals", SCRIPTING_BINDING(Mesh_set_normals)},
        {"KyvexEngine.Mesh::get_tangents", SCRIPTING_BINDING(Mesh_get_tangents)},
        {"KyvexEngine.Mesh::get_uv", SCRIPTING_BINDING(Mesh_get_uv)},
        {"KyvexEngine.Mesh::set_uv", SCRIPTING_BINDING(Mesh_set_uv)},
        {"KyvexEngine.Mesh::get_uv2", SCRIPTING_BINDING(Mesh_get_uv2)},
        {"KyvexEngine.Mesh::set_uv2", SCRIPTING_BINDING(Mesh_set_uv2)},
        {"KyvexEngine.Mesh::get_colors32", SCRIPTING_BINDING(Mesh_get_colors32)},
        {"KyvexEngine.Mesh::get_triangles", SCRIPTING_BINDING(Mesh_get_triangles)},
        {"KyvexEngine.Mesh::set_triangles", SCRIPTING_BINDING(Mesh_set_triangles)},
        {"KyvexEngine.Mesh::SetVerticesInternal", SCRIPTING_BINDING(Mesh_SetVerticesInternal)},
        {"KyvexEngine.Mesh::SetNormalsInternal", SCRIPTING_BINDING(Mesh_SetNormalsInternal)},
        {"KyvexEngine.Mesh::SetTangentsInternal", SCRIPTING_BINDING(Mesh_SetTangentsInternal)},
        {"KyvexEngine.Mesh::SetColors32Internal", SCRIPTING_BINDING(Mesh_SetColors32Internal)},
        {"KyvexEngine.Mesh::SetUVInternal", SCRIPTING_BINDING(Mesh_SetUVInternal)},
        {"KyvexEngine.Mesh::SetTrianglesInternal", SCRIPTING_BINDING(Mesh_SetTrianglesInternal)},
        {"KyvexEngine.Mesh::INTERNAL_get_bounds", SCRIPTING_BINDING(Mesh_get_bounds)},
        {"KyvexEngine.Mesh::RecalculateBounds", SCRIPTING_BINDING(Mesh_RecalculateBounds)},
        {"KyvexEngine.Mesh::RecalculateNormals", SCRIPTING_BINDING(Mesh_RecalculateNormals)},
        {"KyvexEngine.Mesh::GetIndices", SCRIPTING_BINDING(Mesh_GetIndices)},
        {"KyvexEngine.MeshFilter::get_mesh", SCRIPTING_BINDING(MeshFilter_get_mesh)},
        {"KyvexEngine.MeshFilter::set_mesh", SCRIPTING_BINDING(MeshFilter_set_mesh)},
        {"KyvexEngine.MeshFilter::get_sharedMesh", SCRIPTING_BINDING(MeshFilter_get_sharedMesh)},
        {"KyvexEngine.MeshFilter::set_sharedMesh", SCRIPTING_BINDING(MeshFilter_set_sharedMesh)},
    };
    for (const auto& binding : bindings)
        ScriptingAddInternalCall(binding.name, binding.function);
}
