/*
 * Lists a system's renderers as drawable entries and renders such a list to albedo or emission
 * texels. CollectGIMetaObjects builds the list from the scene mapping. RenderGIAlbedo and
 * RenderGIEmission both go through RenderPass, which has the installed renderer draw into a
 * temporary image and post-processes that image into the caller's buffer. The renderer, held in
 * one atomic pointer, is the only state kept here, and it must be installed before a render call
 * can succeed.
 */
#include "Runtime/Lighting/GI/GIAlbedoRendering.h"

#include <atomic>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/GI/GIAlbedoImage.h"
#include "Runtime/Lighting/GI/GIInputs.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
constexpr int kNullDeviceRenderer = 4;

std::atomic<GIMetaPassRenderer> gPassRenderer{nullptr};

// Leaves `out` untouched whenever it returns false: PostProcessGIImage is what writes it, and that
// runs only after a successful draw.
bool RenderPass(GIMetaPassKind kind, int width, int height, const std::vector<GIMetaObject>& objects, uint8_t* out,
                int downsampleCount, int dilatePasses, int flags, bool postProcess, const ChartIndexMap* charts)
{
  // Loaded once, so the null test and the call below use the same pointer even if another is
  // stored in between.
  GIMetaPassRenderer renderer = gPassRenderer.load();
  if (renderer == nullptr || width <= 0 || height <= 0)
    return false;
  const size_t bytes = size_t(width) * size_t(height) * 4;
  uint8_t* image = static_cast<uint8_t*>(KYVEX_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
  const bool drawn = image != nullptr && renderer(kind, width, height, objects, flags, image);
  if (drawn)
    PostProcessGIImage(image, width, height, out, downsampleCount, dilatePasses, postProcess, charts);
  KYVEX_FREE(kMemTempAlloc, image);
  return drawn;
}

// A terrain chunk's scale-offset in its system: the renderer's own one
// narrowed to the terrain's chunk area (scale, then offset by the scaled
// chunk offset).
Vector4f PlaceTerrainChunk(const Vector4f& st, const Vector4f& chunkUVST)
{
  // Example: st (0.5, 0.5, 0.25, 0) with chunk (0.5, 0.5, 0.5, 0) gives scale 0.25 x 0.25 and
  // offset (0.25 + 0.5 * 0.5, 0) = (0.5, 0).
  return Vector4f(st.x * chunkUVST.x, st.y * chunkUVST.y, st.z + st.x * chunkUVST.z, st.w + st.y * chunkUVST.w);
}

// A terrain whose chunk grid the mapping holds for the system: its chunk's
// place in the grid becomes the texture scale-offset and its chunk area
// narrows the lightmap scale-offset.
void PlaceTerrainEntry(const EnlightenSceneMapping& mapping, const Hash128& guid, GIMetaObject& object)
{
  Object* found = FindTerrain(object.instanceID);
  Vector4f chunk;
  // A mesh renderer's entry leaves here unchanged, with its texture scale-offset still at the
  // identity default.
  if (found == nullptr || !mapping.GetTerrainChunkLightmapST(object.instanceID, guid, chunk))
    return;
  object.uvScale = Vector2f(chunk.x, chunk.y);
  object.uvOffset = Vector2f(chunk.z, chunk.w);
  ITerrainManager* terrains = GetITerrainManager();
  Terrain* terrain = terrains != nullptr ? terrains->AsTerrain(*found) : nullptr;
  // Narrows the value already in the entry, so the caller must have set lightmapST first, and a
  // second run would narrow it again.
  if (terrain != nullptr)
    object.lightmapST = PlaceTerrainChunk(object.lightmapST, terrains->GetChunkDynamicUVST(*terrain));
}
} // namespace

std::vector<GIMetaObject> CollectGIMetaObjects(const EnlightenSceneMapping& mapping, const Hash128& guid)
{
  std::vector<GIMetaObject> objects;
  const int system = mapping.FindSystemByInputHash(guid);
  if (system < 0)
    return objects;
  const EnlightenRendererInformation* first = mapping.GetSystemRenderer(system);
  const uint32_t count = first != nullptr ? mapping.GetSystemRendererSize(system) : 0;
  for (uint32_t i = 0; i < count; ++i)
  {
    const EnlightenRendererInformation& record = first[i];
    GIMetaObject object;
    object.instanceID = record.renderer.GetInstanceID();
    // A terrain's ID matches no mesh renderer, so the lookup and the cast give null and only the
    // record describes the terrain.
    object.lightmapST =
        GetRendererLightmapST(dynamic_cast<const BaseRenderer*>(FindMeshRenderer(object.instanceID)), record);
    PlaceTerrainEntry(mapping, guid, object);
    objects.push_back(object);
  }
  return objects;
}

void SetGIMetaPassRenderer(GIMetaPassRenderer renderer) { gPassRenderer.store(renderer); }

bool RenderGIAlbedo(int width, int height, const std::vector<GIMetaObject>& objects, uint8_t* out,
                    int downsampleCount, int dilatePasses, int flags, bool postProcess, const ChartIndexMap* charts)
{
  // The test for a device comes first, so GetGfxDevice is called only when there is one.
  if (!IsGfxDevice() || GetGfxDevice().GetRenderer() == kNullDeviceRenderer)
  {
    ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
    return false;
  }
  return RenderPass(GIMetaPassKind::kAlbedo, width, height, objects, out, downsampleCount, dilatePasses, flags,
                    postProcess, charts);
}

bool RenderGIEmission(int width, int height, const std::vector<GIMetaObject>& objects, uint8_t* out,
                      int downsampleCount, int dilatePasses, int flags, bool postProcess, const ChartIndexMap* charts)
{
  return RenderPass(GIMetaPassKind::kEmission, width, height, objects, out, downsampleCount, dilatePasses, flags,
                    postProcess, charts);
}
