#pragma once
// The registry of module interface objects: one pointer per optional module
// that the player core drives without being linked against it. A module
// stores its singleton here from its initialise callback (inside
// InitializeEngine) and clears it from its clean-up callback; ownership
// stays with the module. A null pointer means the module is absent, and
// every caller skips the call.
//
// Only the operations the player core itself calls are declared; a module's
// interface adds its own below them.
//
// Threading: main thread only; written during start-up and shutdown.

#include <cstddef>
#include <vector>
#include <cstdint>
#include <string>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/SegmentBatch.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Memory/MemoryLabels.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

class AABB;
class Behaviour;
class Heightmap;
struct SceneCullingParameters;
struct SceneNode;
class Terrain;
class Collider;
class Camera;
struct RenderSurfaceBase;
class Font;
struct ControlIDList;
template<class T> class ListNode;
class LODGroupManager;
class UTF16String;
struct ColorRGBA32;
struct Rectf;
struct TextMeshGenerator;
class Object;
struct ColorRGBAf;
namespace Kyvex
{
class Component;
class GameObject;
class Material;
}
class Matrix4x4f;
class Mesh;
class Ray;

// The audio module, as the player loop, the scripting layer, the downloads
// and the scene loader drive audio and video textures; its operations in
// the module's slot order.
class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetListenerPause(bool paused) = 0;
    // The player's pause state changed.
    virtual void SetPausedByPlayer(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    // The application quits: every video texture stops.
    virtual void StopVideoTextures() = 0;
    // Each playing video texture refreshes its frame.
    virtual void UpdateVideoTextures() = 0;
    // Before a scene load destroys the old scene's objects.
    virtual void PauseVideoTextures() = 0;
    virtual void VideoTexturesEventA() {}
    virtual void VideoTexturesEventB() {}

    // A clip made from a download's bytes (audioType: the script's AudioType
    // value); null when the module cannot make one. The download is a WWW.
    virtual Object* CreateAudioClipFromWWW(void* download, bool stream, bool compressed, int audioType)
    {
        return nullptr;
    }
    virtual bool IsSupportedAudioExtension(const char* extension) { return false; }

    // Custom filters of script components (OnAudioFilterRead). The filter
    // and DSP handles are the module's own; null means none.
    // The filter's unit, made on first use.
    virtual void* GetOrCreateCustomFilterDSP(void* filter) { return nullptr; }
    virtual void* CreateAudioCustomFilter(Kyvex::Component& behaviour) { return nullptr; }
    virtual void DestroyAudioCustomFilter(void* filter) {}
    // The filter's unit when it has one.
    virtual void* GetCustomFilterDSP(void* filter) { return nullptr; }
    // The kit's result.
    virtual int SetDSPBypass(void* dsp, bool bypass) { return 0; }

    virtual void AwakeAudioManager(int awakeMode) {}
};

// A head-mounted or stereo display, as the engine calls it: the graphics
// device (its relays, frame start and surface storage), the cameras' stereo
// path, the player's pause and the VR module's scene-load steps. The neutral
// answers below keep every caller on its single-view path.
struct VREyeMatrices
{
    Matrix4x4f view;
    Matrix4x4f projection;
};

class IVRDevice
{
public:
    virtual ~IVRDevice() = default;
    // Camera::StereoRender, after each eye.
    virtual void EndEyeRender(int eye) {}
    // Graphics initialisation and player clean-up (also a device switch).
    virtual void OnStartup() {}
    virtual void OnShutdown() {}
    // A new screen mode was applied.
    virtual void ReloadDevice() {}
    // The graphics device's relays A, C and B forward here, in this order.
    virtual void OnGfxRelayA(int value) {}
    virtual void OnGfxRelayC(int value) {}
    virtual void OnGfxRelayB(int value) {}
    virtual void BeginCameraRender(Camera& camera) {}
    // Scene-load steps of the VR module (load modes 2 and 4, 3, 0).
    virtual void OnLoadModeOther() {}
    virtual void OnLoadMode3() {}
    // The player's pause changed; true when it is paused by the host.
    virtual void SetPaused(bool inBackground) {}
    virtual void OnLoadMode0() {}
    virtual void SetActiveEye(int eye) {}
    virtual void EndCameraRender() {}
    // A render surface flagged for VR storage asks the device to supply
    // `glTexture`'s storage; false: the graphics device allocates it.
    virtual bool TryHandleUpload(uint32_t glTexture, RenderSurfaceBase& surface) { return false; }
    virtual void GetEyeMatrices(int eye, VREyeMatrices& matrices) {}
    // Leaves the outputs untouched when the device has none.
    virtual void GetCullingMatrices(Matrix4x4f& view, Matrix4x4f& projection) {}
    // The threaded graphics client's frame start: true when the device paces
    // frames itself, so the client does not wait for its last present.
    virtual bool BeginFrame() { return false; }
    // Camera::IsStereoEnabled.
    virtual bool IsStereoActive() { return false; }
    virtual bool IsEnabled() { return false; }
    // 0 none, 1 stereo, 2 split, 3 oculus, 4 morpheus.
    virtual int GetDeviceKind() { return 0; }
    virtual std::string GetModelName() { return std::string(); }
    // Turning the device on or off took effect.
    virtual void OnEnabledChanged() {}
    // Puts tracked transforms back where they were.
    virtual void ResetInput() {}
    virtual Vector3f GetHeadPosition() { return Vector3f(0, 0, 0); }
    virtual Quaternionf GetHeadRotation() { return Quaternionf(0, 0, 0, 1); }
};

// Text layout for screen text, 3D text and the immediate-mode GUI: cached,
// laid-out texts (the text module owns them; ask again each frame).
class ITextRendering
{
public:
    virtual ~ITextRendering() = default;
    // Releases the module's data at shutdown.
    virtual void ReleaseData() = 0;
    // The laid-out text for these inputs (never null); a null font is the
    // default font; anchor 9 matches any anchor, alignment 3 takes the anchor's column.
    virtual TextMeshGenerator* GetGenerator(const UTF16String& text, Font* font, int anchor, int alignment,
                                            bool richText, bool pixelCorrect, const ColorRGBA32& color, int size,
                                            int style, float wrapWidth, float tabSize, float lineSpacing,
                                            float scale)
    {
        return nullptr;
    }
    // The caret before character `index` with the text placed in `rect`.
    virtual Vector2f GetCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int index)
    {
        return Vector2f();
    }
    // The character whose caret is nearest to `position` with the text placed in `rect`.
    virtual int GetCursorIndexAtPosition(const TextMeshGenerator& generator, const Rectf& rect,
                                         const Vector2f& position)
    {
        return 0;
    }
    virtual void FlushGeneratorCache() {}
    // The index of the first character of `text` whose advances pass `width`
    // (-1 when one has no advance; the length when all fit).
    virtual int GetCharacterIndexAtWidth(Font& font, const UTF16String& text, int size, int style, float width)
    {
        return 0;
    }
};

// A rigid body's state as the network views send it (world space).
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;         // m/s
    Vector3f angularVelocity;  // rad/s
};

// A physics heightfield to build: `rows` x `columns` samples of
// `sampleStride` bytes each, read only during the creation call. Sample
// format 1: a signed 16-bit height in bits 0-15, then two triangle material
// bytes (bit 7 of the first: the tessellation flag). Thickness: how deep
// the solid extends below the surface (negative: downward).
struct HeightFieldDescription
{
    uint32_t rows = 0;
    uint32_t columns = 0;
    int32_t sampleFormat = 1;
    const void* samples = nullptr;
    uint32_t sampleStride = 4;
    float thickness = -1.0f;
    float convexEdgeThreshold = 4.0f;
    uint32_t flags = 0;
};

// What other modules ask of 3D physics (network views, meshes, cloth
// skinning, the scripting layer's message data, particles, audio, terrain,
// the primitive factory), in the slot order of the physics module's table.
// Kit objects (meshes, height fields) are opaque handles here; whoever gets
// one from a Create... operation gives it back through the matching
// Release... operation. Every operation does nothing and answers its
// neutral value unless the module overrides it.
class IPhysics
{
public:
    virtual ~IPhysics() = default;
    // The state of a Rigidbody, for network views.
    virtual void SetRigidbodyState(Kyvex::Component& rigidbody, const RigidbodyState& state) {}
    virtual void GetRigidbodyState(Kyvex::Component& rigidbody, RigidbodyState& state) {}
    virtual Vector3f GetRigidbodyVelocity(Kyvex::Component& rigidbody) { return Vector3f::zero; }  // m/s, world
    // The physics settings' gravity, world space (m/s^2); the settings'
    // default without a physics manager.
    virtual Vector3f GetGravity() { return Vector3f(0.0f, -9.81f, 0.0f); }
    virtual void SetCapsuleHeight(Kyvex::Component& capsuleCollider, float height) {}
    // The managed Collision of a native collision record (message data of
    // type 100004), for the side the record names; null when none.
    virtual ScriptingObjectPtr CreateScriptCollision(void* collisionRecord) { return nullptr; }
    virtual int GetColliderMaterialID(Kyvex::Component& collider) { return 0; }
    virtual int GetMeshColliderMeshID(Kyvex::Component& meshCollider) { return 0; }
    // A kit triangle or convex mesh of the mesh's positions and triangles,
    // `transform` applied to the positions when transformType is not 0;
    // null on failure.
    virtual void* CreateKitMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f* transform, int transformType)
    {
        return nullptr;
    }
    // The mesh cooked into bytes for targetPlatform; false (bytes empty) on failure.
    virtual bool CookMesh(Mesh& mesh, bool convex, int targetPlatform, std::vector<uint8_t>& bytes) { return false; }
    // Cloth driven by a skinned mesh: the skinned vertices (normals and
    // tangents null when absent; all with `stride` bytes between vertices),
    // read during the call; `run` when the cloth's step runs with them.
    virtual void UpdateClothFromSkinning(Kyvex::Component& cloth, const void* positions, const void* normals,
                                         const void* tangents, int stride, bool run) {}
    virtual void ReleaseKitObject(void* kitObject) {}
    // A height field for terrain colliders; null without support.
    virtual void* CreateHeightField(const HeightFieldDescription& description) { return nullptr; }
    virtual void ReleaseConvexMesh(void* mesh) {}
    virtual void ReleaseTriangleMesh(void* mesh) {}
    // A kit mesh from cooked bytes stored with a mesh (read only during the
    // call); null for bytes that are not a valid cooked mesh.
    virtual void* CreateKitMeshFromCookedData(bool convex, const void* bytes, size_t length) { return nullptr; }
    virtual void FreeCookedData(void* data) {}

    // Beyond the module's table: the skinned renderer's cloth bounds (min
    // and max corners; false when unknown) and the velocity of a Rigidbody
    // at a world point (from its linear and angular velocity).
    virtual bool GetClothBounds(Kyvex::Component& cloth, float minimum[3], float maximum[3]) { return false; }
    virtual Vector3f GetRigidbodyVelocityAtPoint(Kyvex::Component& rigidbody, const Vector3f& point)
    {
        return Vector3f::zero;
    }
};

// What a 3D ray query hit, in the layout of the script-side record (hits
// are copied into script arrays as they are; the collider becomes its
// wrapper there).
struct RaycastHit
{
    Vector3f point;     // world
    Vector3f normal;    // world, unit
    int32_t faceID = -1;  // triangle of a mesh collider's source mesh; -1 for other shapes
    float distance = 0.0f;  // metres from the ray's origin
    Vector2f uv;        // barycentric position in the hit triangle
    Collider* collider = nullptr;
};

// The 3D physics queries other modules use (particles, cameras, flares).
// Rays have unit directions; `mask` holds the layers that may be hit and
// `queryTriggerInteraction` says whether triggers count (0 as the physics
// settings say, 1 never, 2 always). Without a module nothing is hit.
class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // Casts every segment at the colliders on the layers of `mask` (static
    // ones only with `staticOnly`; never triggers): one hit per segment that
    // meets one, its nearest; answers the number of hits appended.
    virtual size_t BatchIntersect(const dynamic_array<RaySegment>& segments, dynamic_array<RaySegmentHit>& hits,
                                  uint32_t mask, bool staticOnly, int queryTriggerInteraction) const
    {
        return 0;
    }
    // The closest hit within `distance`; false (the hit untouched) when none.
    virtual bool Raycast(const Ray& ray, uint32_t mask, int queryTriggerInteraction, RaycastHit& hit, float distance)
    {
        return false;
    }
    // Appends every hit within `distance`, in no particular order.
    virtual void RaycastAll(const Ray& ray, uint32_t mask, int queryTriggerInteraction, dynamic_array<RaycastHit>& hits,
                            float distance)
    {
    }
    // The game object a hit stands for: its collider's attached rigid
    // body's, else the collider's; null without a collider.
    virtual Kyvex::GameObject* GetHitObjectGameObject(const RaycastHit& hit) const { return nullptr; }
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    // One 2D fixed step (the player loop's 2D fixed-step hook).
    virtual void FixedUpdate() {}
    // After the fixed-step loop: moves interpolating rigidbodies' Transforms.
    virtual void InterpolateRigidbodies() {}
    // The managed Collision2D of a native 2D collision (a managed object; null when none).
    virtual void* ConvertCollisionToManaged(void* nativeCollision) { return nullptr; }
    // Picking: the game object of the first 2D collider the ray (unit
    // direction) meets within `distance` on the layers of `mask` (the hit's
    // rigidbody's, when it has one); null when none.
    virtual Kyvex::GameObject* PickGameObject(const Ray& ray, float distance, uint32_t mask) { return nullptr; }
};

// Custom property bindings of animation curves: a binding reads and writes
// one animated property of objects of a class. Binding a curve takes two
// steps: GenerateBinding turns the curve's attribute text into the
// binding's own 32-bit attribute, BindValue resolves that attribute on a
// target object into the value every later read and write receives.

// A curve bound through a custom binding: the 32-bit value BindValue chose
// (a material index, a property index with component bits, ...) and the
// object whose property is animated.
struct AnimationBoundCurve
{
    uint32_t attribute = 0;
    Object* target = nullptr;
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const AnimationBoundCurve& curve) const = 0;
    virtual void SetFloatValue(const AnimationBoundCurve& curve, float value) const = 0;
    virtual void SetObjectReferenceValue(const AnimationBoundCurve& curve, int instanceID) const {}
    virtual int GetObjectReferenceValue(const AnimationBoundCurve& curve) const { return 0; }
    // Whether the binding animates the attribute text (of float or reference
    // curves); on success `outAttribute` receives the binding's attribute.
    virtual bool GenerateBinding(const char* attribute, bool isObjectReference, uint32_t& outAttribute) const = 0;
    // Binds `attribute` on `target`: the value type code of what the binding
    // drives (a class ID for references, 100001 bool, 100002 float), with
    // the bound curve's attribute in `outBound`.
    virtual int BindValue(Object& target, uint32_t attribute, uint32_t& outBound) const = 0;
    // Conversions between serialized property paths and attribute texts
    // (editor-side; empty where a binding has none).
    virtual std::string SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const { return {}; }
    virtual std::string CurveAttributeToSerializedPath(const AnimationBoundCurve& curve) const { return {}; }
};

struct JobFence;

class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // Skeleton binding of an optimized Animator (class 95): the skeleton
    // index of each bone name hash into `indices`, stopping after the first
    // hash the skeleton lacks (stored as 0xFFFF). Count 0 answers true and
    // writes nothing. False for an Animator with a transform hierarchy or
    // without an avatar (silently) and for a missing bone (the animation
    // module logs the bone-mismatch error with the avatar's name).
    virtual bool BindBonesToSkeleton(Kyvex::Component& animator, const uint32_t* hashes, size_t count,
                                     uint16_t* indices)
    {
        return false;
    }
    virtual void RegisterAnimationBinding(int classID, int bindingType, IAnimationBinding* binding) = 0;
    // The fence of the Animator's running pose evaluation: whoever reads the
    // pose waits for it; whoever schedules a reader stores the reader's
    // fence here so the next evaluation waits for the reader in turn. Null
    // when the module keeps no fence for that object.
    virtual JobFence* GetEvaluationFence(Kyvex::Component& animator) { return nullptr; }
};

// Terrains, trees and wind: the terrain module's manager of the active
// terrains, through which cameras, lighting, physics and navigation reach
// terrains without linking the module. Its operations in slot order; every
// one does nothing (or answers none) unless the module overrides it.
class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
    // The heightmap's physics heightfield, built on first request (null without physics).
    virtual void* GetPhysicsHeightfield(Heightmap& heightmap) { return nullptr; }
    // The heightmap's world size.
    virtual Vector3f GetHeightmapSize(const Heightmap& heightmap) { return Vector3f(0.0f, 0.0f, 0.0f); }
    // The height of `terrainData`'s terrain placed at `terrainPosition`
    // under `worldPoint`: false when the object is null or not terrain data,
    // or when the point's x and z, relative to the terrain and divided by
    // its size, are not inside [0, 1] (NaN is not); else outHeight =
    // terrainPosition.y + the interpolated height there. May be called from
    // worker jobs.
    virtual bool SampleHeight(Object* terrainData, const Vector3f& terrainPosition, const Vector3f& worldPoint,
                              float& outHeight)
    {
        return false;
    }
    // Prepares and hands to `camera` the patches of every active terrain on
    // a layer of the parameters' culling mask.
    virtual void CullAllTerrains(Camera& camera, const SceneCullingParameters& parameters) {}
    // Every non-persistent terrain loses its lightmaps (indices none, scale/offsets identity).
    virtual void ResetLightmapsOfAllTerrains() {}
    virtual void AddTerrain(Terrain& terrain) {}
    virtual void RemoveTerrain(Terrain& terrain) {}
    virtual Terrain* GetFirstActiveTerrain() { return nullptr; }
    // The active terrains in the order they joined.
    virtual const std::vector<Terrain*>& GetActiveTerrains()
    {
        static const std::vector<Terrain*> none;
        return none;
    }
    // Every patch renderer releases its device buffers, or reloads (nothing).
    virtual void UnloadFromGfxDevice() {}
    virtual void ReloadToGfxDevice() {}
    // The terrain's base-map material, or null.
    virtual Kyvex::Material* GetBaseMapMaterial(Terrain& terrain) { return nullptr; }
    // The interned property name "_MainTex" of the base-map material.
    virtual int32_t GetMainTexPropertyName() { return -1; }
    // The terrain's world bounds (the heightmap's box at its position).
    virtual AABB GetTerrainBounds(Terrain& terrain) { return AABB(); }
    // The same for reflection probes, by game object: false when it carries no terrain.
    virtual bool GetTerrainBounds(Kyvex::GameObject& gameObject, AABB& bounds) { return false; }
    // The terrain's unit quad mesh (for global illumination), made on first request.
    virtual Mesh* GetQuadMesh(Terrain& terrain) { return nullptr; }
    // Before scene culling: the scene nodes and bounds of the trees `camera` may see.
    virtual void CollectTreeRenderers(Camera& camera, std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) {}
    // The LOD data of the tree instances `camera` may see, each stored at
    // its manager index in `managers` (`count` entries, sized by the caller
    // to every index handed out; other entries stay as they are).
    virtual void CollectTreeLODData(Camera& camera, LODGroupManager** managers, size_t count) {}
    // After a level was loaded on top of others: the loaded terrains'
    // static and realtime lightmap indices move up by the given offsets
    // (indices 0xFFFE and 0xFFFF stay).
    virtual void OffsetLightmapIndicesOfLoadedTerrains(const std::vector<int>& loadedObjects, int staticOffset,
                                                       int realtimeOffset) {}
    // After lightmaps were removed: indices from a threshold up to 0xFFFD
    // move by the delta, static and realtime apart.
    virtual void ShiftLightmapIndices(int staticThreshold, int staticDelta, int realtimeThreshold, int realtimeDelta) {}
    // A game object "Terrain" with a Transform and a Terrain drawing `terrainData`.
    virtual Kyvex::GameObject* CreateTerrainGameObject(Object& terrainData) { return nullptr; }
    // Terrains whose data does not list them as users join again.
    virtual void ReregisterTerrains() {}
    // The terrain a loaded object of the terrain class is (null for any
    // other object): lighting holds terrains by instance ID.
    virtual Terrain* AsTerrain(Object& object) { return nullptr; }
    // The terrain's "m_ChunkDynamicUVST": scale x, scale y, offset x, offset y
    // of its chunks within a realtime-GI system.
    virtual Vector4f GetChunkDynamicUVST(Terrain& terrain) { return Vector4f(1.0f, 1.0f, 0.0f, 0.0f); }
};

// Realtime global illumination.
class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    // The renderer's emissive colour (gamma space) for its realtime-GI
    // system; false when the renderer has none.
    virtual bool SetRendererEmission(Kyvex::Component& renderer, const ColorRGBAf& color) { return false; }
    // Asks for the renderer's system's albedo to be drawn again; false when
    // the renderer has no system.
    virtual bool RefreshRendererAlbedo(int rendererInstanceID) { return false; }
    // Loads and brings in line the GI data of a scene just loaded.
    virtual void LoadSceneGI(int scene) {}
    // Loads what is missing from `folder` (empty: none) and brings the
    // systems in line with the current scene mapping.
    virtual void LoadGIData(const char* folder) {}
    // Asks for every system's albedo to be drawn again.
    virtual void RefreshAllAlbedo() {}
};

// The immediate-mode GUI module, as the scripting layer reaches it.
class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // Runs one behaviour's OnGUI (the method as the script cache holds it)
    // with its control-ID list; true when the current event ends up used.
    virtual bool DoBehaviourGUI(ControlIDList& idList, int useGUILayout, int skinMode, ScriptingMethodPtr onGUIMethod,
                                int methodFlag, int instanceID) = 0;
    // Links a behaviour's GUI list node at the end of the dispatcher's list.
    virtual void AddGUIBehaviour(ListNode<Behaviour>& node) = 0;
};

// Precomputed occlusion culling: the only way to load and query a scene's
// occlusion data (a tome, the bytes of its scene settings). Its runtime
// objects are opaque here. Gate states are a bit vector, one bit per gate
// (portal) in 32-bit words, set = open, allocated under kMemCulling.
// Occlusion index lists hold 32-bit object indices.
// Threading: QueryVisibility, TestBoxes, TestSpheres, CullShadowCasters,
// QueryShadowCasterRegion and CullLights run inside jobs, each on its own
// visibility object, buffer or block; MergeVisibility in the combine step
// after the visibility jobs; everything else on the main thread outside
// culling. No virtual destructor: the module owns its object.
namespace Umbra
{
class Tome;
class Visibility;
class OcclusionBuffer;
class ShadowCasterWorkBuffer;
}
struct IndexList;
struct JobBlockRange;
struct SceneCullingOutput;
struct SceneCullingParameters;
struct Sphere;
struct Vector3f;
struct OcclusionLightCullingRecord;   // the light culling's record (its job range and lists)
struct OcclusionShadowCullingRecord;  // one light's shadow-caster culling record

class IUmbra
{
public:
    // Null for null bytes or size 0; logs the warning "Loading deprecated
    // Occlusion Culling is not supported. Please rebake the occlusion
    // culling data." and answers null for data it cannot use.
    virtual const Umbra::Tome* LoadTome(const uint8_t* bytes, size_t size) = 0;
    virtual void UnloadTome(const Umbra::Tome* tome) = 0; // null is ignored
    virtual size_t GetTomeSize(const Umbra::Tome* tome) = 0; // bytes; 0 for an invalid tome
    virtual int GetObjectCount(const Umbra::Tome* tome) = 0;
    // The index of object i's renderer in the scene settings' object array; -1 none.
    virtual int GetObjectUserID(const Umbra::Tome* tome, int object) = 0;
    virtual Umbra::ShadowCasterWorkBuffer* CreateShadowCasterWorkBuffer() = 0; // 40,960 bytes, kMemTempAlloc
    virtual void DestroyShadowCasterWorkBuffer(Umbra::ShadowCasterWorkBuffer* buffer) = 0;
    virtual Umbra::OcclusionBuffer* GetOcclusionBuffer(Umbra::Visibility* visibility) = 0;
    // A visibility object over `indexBuffer` (object-count entries; made
    // under kMemTempJobAlloc when null), its lists and buffers under `label`.
    virtual Umbra::Visibility* CreateVisibility(const Umbra::Tome* tome, int32_t* indexBuffer, MemLabelIdentifier label) = 0;
    // Flag bit 0: free the object index buffer too; null is ignored.
    virtual void DestroyVisibility(Umbra::Visibility* visibility, int flags, MemLabelIdentifier label) = 0;
    // Nothing for a null tome; "Invalid portal index" for an index past the gates.
    virtual void SetPortalState(const Umbra::Tome* tome, uint32_t* gateStates, int portalIndex, bool open) = 0;
    // From the current scene settings and their portals; null without gates.
    virtual uint32_t* CreateGateStates() = 0;
    virtual void CullLights(OcclusionLightCullingRecord& record, const JobBlockRange& range) = 0;
    // Writes one block's shadow casters into its index list; answers how many.
    virtual int CullShadowCasters(OcclusionShadowCullingRecord& record, JobBlockRange& range, int jobIndex) = 0;
    // Unites the per-job results into the first visibility object and the output's list 0.
    virtual void MergeVisibility(SceneCullingOutput& output, const Umbra::Tome* tome, Umbra::Visibility* const* visibility,
                                 int count) = 0;
    // Job `jobIndex` of `jobCount` of the view's visibility query; true when it failed.
    virtual bool QueryVisibility(Umbra::Visibility* visibility, const SceneCullingParameters& parameters,
                                 uint32_t queryFlags, int jobIndex, int jobCount) = 0;
    // Which region can cast shadows along `lightDirection` onto the boxes
    // (minimum, maximum pairs); fills the work buffer, answers the runtime's result.
    virtual int QueryShadowCasterRegion(Umbra::ShadowCasterWorkBuffer* buffer, const Umbra::Visibility* cameraVisibility,
                                        const SceneCullingParameters& lightParameters, const Vector3f& lightDirection,
                                        const Vector3f* receiverBoxes, int boxCount) = 0;
    // Keeps the list entries whose box the buffer reports visible, in place.
    virtual void TestBoxes(const AABB* bounds, const Umbra::OcclusionBuffer* buffer, IndexList& list) = 0;
    // Per sphere of [first, end): visible sets `mask` in its state byte, hidden clears it when `clear`.
    virtual void TestSpheres(const Sphere* spheres, const Umbra::OcclusionBuffer* buffer, int first, int end,
                             uint8_t* states, uint8_t mask, bool clear) = 0;

protected:
    ~IUmbra() = default;
};

// The particle systems: readers of particles (the render manager before it
// updates the renderers) wait for the frame's particle jobs first.
class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;
    virtual void SyncJobs() {}
};

// One enabled wind zone on an active game object, as the particle systems
// read it: the zone's fields and its transform.
struct WindZoneRecord
{
    Vector3f position = Vector3f::zero;  // world position of the zone's transform
    Vector3f forward = Vector3f::zero;   // third column of its local-to-world matrix, not normalised
    int32_t mode = 0;                    // m_Mode: 0 directional, 1 spherical
    float radius = 0.0f;                 // m_Radius
    float windMain = 0.0f;               // m_WindMain
    float windTurbulence = 0.0f;         // m_WindTurbulence (particles do not read it)
    float windPulseMagnitude = 0.0f;     // m_WindPulseMagnitude
    float windPulseFrequency = 0.0f;     // m_WindPulseFrequency
};

// The wind module's global list of wind zones, which the particles'
// external-forces module reads once per system update (main thread, while
// no zone or transform changes). Without a module there is no wind.
class IWindZones
{
public:
    virtual ~IWindZones() = default;
    // Appends the zones of the list to `out`, in list order.
    virtual void CollectWindZones(std::vector<WindZoneRecord>& out) {}
};

// One animation state as the network views send it.
struct NetworkAnimationState
{
    uint8_t enabled = 0;
    float weight = 0.0f;
    float time = 0.0f;  // seconds
};

// How the network views read and write the play states of an Animation
// component; without a provider nothing is synchronised.
class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
    virtual int GetNetworkStateCount(Kyvex::Component& animation) { return 0; }
    // Fills `count` states, in the component's order.
    virtual void GetNetworkStates(Kyvex::Component& animation, NetworkAnimationState* states, int count) {}
    virtual void SetNetworkStates(Kyvex::Component& animation, const NetworkAnimationState* states, int count) {}
};

// How the terrain module, which does not link physics, gets terrain colliders.
class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() = default;
    // Adds a TerrainCollider to the game object and gives it the terrain data.
    virtual void CreateTerrainCollider(Kyvex::GameObject& gameObject, Object& terrainData) = 0;
};

// The slot of one interface: a process-wide pointer, null until set.
template<class Interface>
Interface*& ModuleInterfaceSlot()
{
    static Interface* slot = nullptr;
    return slot;
}

// The getter and setter of each registry interface.
#define KYVEX_MODULE_INTERFACE_ACCESSORS(Name)                                   \
    inline Name* Get##Name() { return ModuleInterfaceSlot<Name>(); }            \
    inline void Set##Name(Name* module) { ModuleInterfaceSlot<Name>() = module; }
KYVEX_MODULE_INTERFACE_ACCESSORS(IAnimationStateNetworkProvider)
KYVEX_MODULE_INTERFACE_ACCESSORS(IAnimation)
KYVEX_MODULE_INTERFACE_ACCESSORS(IEnlighten)
KYVEX_MODULE_INTERFACE_ACCESSORS(IIMGUI)
KYVEX_MODULE_INTERFACE_ACCESSORS(IPhysics2D)
KYVEX_MODULE_INTERFACE_ACCESSORS(IPhysics)
KYVEX_MODULE_INTERFACE_ACCESSORS(ITextRendering)
KYVEX_MODULE_INTERFACE_ACCESSORS(IRaycast)
KYVEX_MODULE_INTERFACE_ACCESSORS(ITerrainManager)
KYVEX_MODULE_INTERFACE_ACCESSORS(ITerrainPhysics)
KYVEX_MODULE_INTERFACE_ACCESSORS(IAudio)
KYVEX_MODULE_INTERFACE_ACCESSORS(IUmbra)
KYVEX_MODULE_INTERFACE_ACCESSORS(IParticleSystem)
KYVEX_MODULE_INTERFACE_ACCESSORS(IVRDevice)
KYVEX_MODULE_INTERFACE_ACCESSORS(IWindZones)
#undef KYVEX_MODULE_INTERFACE_ACCESSORS
