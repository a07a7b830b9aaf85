/*
 * Draws a list of objects flat into a temporary render target and copies the texels out as RGBA
 * bytes. RenderGIMetaPass sets up the frame, target and matrices, then runs DrawObjects twice,
 * filled and in wireframe. DrawObjects resolves each instance ID to a mesh renderer or a terrain,
 * and both end in DrawMetaSlot, which picks the material pass and draws one sub-mesh. Two scope
 * classes set shader values on construction and put them back on destruction: MetaPassGlobals
 * around a whole pass, ObjectLightmapST around one object.
 */
#include "Runtime/Renderers/GIMetaPassRendering.h"

#include <array>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawMeshWithChannels.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/GI/GIInputs.h"
#include "Runtime/Lighting/GI/GIMetaPass.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
constexpr uint32_t kClearAll = 7;
constexpr float kMaxOutputValue = 0.97f;

// The global values the meta passes read, set for one pass and restored after.
class MetaPassGlobals
{
public:
  // With a null sheet both the constructor and the destructor do nothing, so the pass still draws
  // but without these values.
  MetaPassGlobals(GIMetaPassKind kind, Quillform::PropertySheet* sheet) : m_Sheet(sheet)
  {
    if (m_Sheet == nullptr)
      return;
    const float boost = GetLightmapSettings().m_GISettings.m_AlbedoBoost;
    const bool albedo = kind == GIMetaPassKind::kAlbedo;
    // The rows are in the order of Names(). The second row selects the output: (1, 0, 0, 0) for
    // albedo, (0, 1, 0, 0) for emission. The third is the reciprocal of the albedo boost, so a
    // boost of 2 gives 0.5.
    const std::array<float, 4> values[kCount] = {
        {0, 1, 0, 0},
        {albedo ? 1.0f : 0.0f, albedo ? 0.0f : 1.0f, 0, 0},
        {1.0f / boost, 0, 0, 0},
        {kMaxOutputValue, 0, 0, 0},
        {GetActiveColorSpace() == kLinearColorSpace ? 1.0f : 0.0f, 0, 0, 0},
    };
    for (int i = 0; i < kCount; ++i)
    {
      const int32_t name = Names()[i];
      const int offset = m_Sheet->FindVector(name);
      // The old value has to be copied out before SetVector overwrites it; a negative offset means
      // the sheet had no such vector.
      m_Had[i] = offset >= 0;
      if (m_Had[i])
        std::copy(m_Sheet->GetVector(offset), m_Sheet->GetVector(offset) + 4, m_Saved[i].begin());
      m_Sheet->SetVector(name, values[i].data());
    }
  }
  ~MetaPassGlobals()
  {
    if (m_Sheet == nullptr)
      return;
    for (int i = 0; i < kCount; ++i)
    {
      // A vector that was absent before is not removed again; it stays in the sheet as zero.
      const std::array<float, 4> restored = m_Had[i] ? m_Saved[i] : std::array<float, 4>{0, 0, 0, 0};
      m_Sheet->SetVector(Names()[i], restored.data());
    }
  }
  MetaPassGlobals(const MetaPassGlobals&) = delete;
  MetaPassGlobals& operator=(const MetaPassGlobals&) = delete;

private:
  static constexpr int kCount = 5;
  static const int32_t* Names()
  {
    // Filled on the first call and kept, so the names are looked up once.
    static const int32_t names[kCount] = {
        FastPropertyName("kyvex_MetaVertexControl").index, FastPropertyName("kyvex_MetaFragmentControl").index,
        FastPropertyName("kyvex_OneOverOutputBoost").index, FastPropertyName("kyvex_MaxOutputValue").index,
        FastPropertyName("kyvex_UseLinearSpace").index};
    return names;
  }

  Quillform::PropertySheet* m_Sheet;
  bool m_Had[kCount] = {};
  std::array<float, 4> m_Saved[kCount] = {};
};

// Sets both lightmap scale-offsets for one object's draws and restores them.
class ObjectLightmapST
{
public:
  // Holds a reference into the device's builtin values, so the device must outlive this scope.
  // Draws issued while the scope lives see the object's scale-offset.
  ObjectLightmapST(GfxDevice& device, const Vector4f& st) : m_Values(device.GetBuiltinParamValues())
  {
    for (int i = 0; i < 2; ++i)
    {
      const int index = Indices()[i];
      // A negative index has no slot to write. The destructor makes the same test, so a value that
      // was not saved is not written back.
      if (index < 0)
        continue;
      m_Saved[i] = m_Values.Vector(index);
      m_Values.Vector(index) = {st.x, st.y, st.z, st.w};
    }
  }
  ~ObjectLightmapST()
  {
    for (int i = 0; i < 2; ++i)
      if (Indices()[i] >= 0)
        m_Values.Vector(Indices()[i]) = m_Saved[i];
  }
  ObjectLightmapST(const ObjectLightmapST&) = delete;
  ObjectLightmapST& operator=(const ObjectLightmapST&) = delete;

private:
  static const int* Indices()
  {
    static const int indices[2] = {BuiltinVectorIndexOf("kyvex_LightmapST"),
                                   BuiltinVectorIndexOf("kyvex_DynamicLightmapST")};
    return indices;
  }
  BuiltinShaderParamValues& m_Values;
  BuiltinVector m_Saved[2] = {};
};

// The material and meta pass one slot draws with: its own, else the
// standard material's (the "Standard" shader's, or the default shader's);
// false (logged) when neither has one.
bool ChooseMetaPass(Kyvex::Material* material, Kyvex::Material*& chosen, int& pass)
{
  pass = FindMetaPass(material);
  chosen = material;
  if (material == nullptr || pass < 0)
  {
    chosen = Kyvex::Material::GetStandardMaterial();
    pass = FindMetaPass(chosen);
  }
  if (chosen == nullptr || pass < 0)
  {
    ConsolePrintf("GI: material does not have Meta pass, and could not find default material. Object will not be "
                  "affecting GI.\n");
    return false;
  }
  return true;
}

// Albedo takes every material. Emission needs a requested flag that matches the material's own
// kind: a material that is only baked emissive is left out when flags holds just the realtime bit.
bool DrawsInPass(GIMetaPassKind kind, int flags, const Kyvex::Material& material)
{
  if (kind == GIMetaPassKind::kAlbedo)
    return true;
  return ((flags & kGIMetaRealtimeEmission) != 0 && IsRealtimeEmissive(material)) ||
         ((flags & kGIMetaBakedEmission) != 0 && IsBakedEmissive(material));
}

// One material slot: its meta pass (or the fallback's) applied and the
// sub-mesh drawn with the channels the pass needs.
void DrawMetaSlot(GfxDevice& device, GIMetaPassKind kind, int flags, Kyvex::Material* material, Mesh& mesh,
                  int subMesh, Mesh* additionalStreams)
{
  Kyvex::Material* chosen = nullptr;
  int pass = -1;
  // The emission test looks at the chosen material, so a slot that fell back to the standard
  // material is judged by that one's emission.
  if (!ChooseMetaPass(material, chosen, pass) || !DrawsInPass(kind, flags, *chosen))
    return;
  // SetPass returns the vertex channels the pass reads; null means the pass could not be applied,
  // and the slot is not drawn.
  if (const VertexChannelBindings* channels = chosen->SetPass(pass, GetGlobalShaderState(), 0))
    DrawMeshWithChannels(device, *channels, mesh, subMesh, additionalStreams);
}

void DrawMeshRenderer(GfxDevice& device, GIMetaPassKind kind, int flags, const GIMetaObject& object,
                      MeshRenderer& renderer)
{
  Mesh* mesh = renderer.GetCachedMesh();
  if (mesh == nullptr || renderer.GetMaterialCount() == 0)
    return;
  ObjectLightmapST scope(device, object.lightmapST);
  // Slot and sub-mesh numbers may differ, hence GetSubsetIndex. An ID that does not resolve to a
  // material becomes null through the dynamic_cast, which sends the slot to the standard material.
  for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
    DrawMetaSlot(device, kind, flags, dynamic_cast<Kyvex::Material*>(FindObjectByInstanceID(renderer.GetMaterial(slot))),
                 *mesh, renderer.GetSubsetIndex(slot), renderer.GetAdditionalVertexStreams());
}

// A terrain: its material with "_MainTex" placed on the entry's chunk,
// drawn over the terrain's GI quad, then put back to the whole texture.
void DrawTerrain(GfxDevice& device, GIMetaPassKind kind, int flags, const GIMetaObject& object, Object& found)
{
  ITerrainManager* terrains = GetITerrainManager();
  // Each lookup yields null when the one before it did, so the single test of the quad below also
  // covers the manager, the terrain and the material.
  Terrain* terrain = terrains != nullptr ? terrains->AsTerrain(found) : nullptr;
  Kyvex::Material* material = terrain != nullptr ? terrains->GetBaseMapMaterial(*terrain) : nullptr;
  Mesh* quad = material != nullptr ? terrains->GetQuadMesh(*terrain) : nullptr;
  if (quad == nullptr)
    return;
  const int32_t mainTex = terrains->GetMainTexPropertyName();
  // The placement is written to the material itself, so it must be done before DrawMetaSlot
  // applies the pass. A scale of 0.5 with an offset of 0.5 on both axes selects the upper quarter
  // of the texture, from 0.5 to 1.
  material->SetTextureScale(mainTex, object.uvScale.x, object.uvScale.y);
  material->SetTextureOffset(mainTex, object.uvOffset.x, object.uvOffset.y);
  {
    ObjectLightmapST scope(device, object.lightmapST);
    DrawMetaSlot(device, kind, flags, material, *quad, 0, nullptr);
  }
  material->SetTextureScale(mainTex, 1.0f, 1.0f);
  material->SetTextureOffset(mainTex, 0.0f, 0.0f);
}

void DrawObjects(GfxDevice& device, GIMetaPassKind kind, int flags, const std::vector<GIMetaObject>& objects)
{
  // Lives until the loop ends: the globals are set once per call and restored after the last
  // object.
  MetaPassGlobals globals(kind, GetGlobalShaderState().properties);
  for (const GIMetaObject& object : objects)
  {
    // An ID that is neither a mesh renderer nor a terrain is skipped.
    if (auto* renderer = dynamic_cast<MeshRenderer*>(FindMeshRenderer(object.instanceID)))
      DrawMeshRenderer(device, kind, flags, object, *renderer);
    else if (Object* terrain = FindTerrain(object.instanceID))
      DrawTerrain(device, kind, flags, object, *terrain);
  }
}

// ARGB32 texels to red, green, blue, alpha.
void ReorderToRGBA(const uint8_t* argb, uint8_t* rgba, size_t texels)
{
  // Bytes 255, 10, 20, 30 become 10, 20, 30, 255. The buffers must not overlap: in place, the
  // first write would destroy the alpha that the last one reads.
  for (size_t i = 0; i < texels; ++i)
  {
    rgba[i * 4 + 0] = argb[i * 4 + 1];
    rgba[i * 4 + 1] = argb[i * 4 + 2];
    rgba[i * 4 + 2] = argb[i * 4 + 3];
    rgba[i * 4 + 3] = argb[i * 4 + 0];
  }
}
} // namespace

bool RenderGIMetaPass(GIMetaPassKind kind, int width, int height, const std::vector<GIMetaObject>& objects, int flags,
                      uint8_t* rgba)
{
  if (!IsGfxDevice() || width <= 0 || height <= 0)
    return false;
  GfxDevice& device = GetGfxDevice();
  Image image(width, height, kTexFormatARGB32);
  // The frame is ended here only if it was begun here, so a caller already inside a frame stays in
  // it on every exit.
  const bool beganFrame = !device.IsInsideFrame();
  if (beganFrame)
    device.BeginFrame();
  TempRenderTexturePool* pool = GetRenderTexturePool();
  // Emission is stored without colour conversion; albedo uses the pool's default read-write mode.
  const int readWrite = kind == GIMetaPassKind::kEmission ? kTempBufferReadWriteLinear : kTempBufferReadWriteDefault;
  RenderTexture* target = pool != nullptr ? pool->GetTempBuffer(width, height, 0, kRTFormatARGB32, 0, readWrite, 1)
                                          : nullptr;
  if (target == nullptr)
  {
    if (beganFrame)
      device.EndFrame();
    return false;
  }
  RenderTexture::SetActive(target, 0, -1, 0);
  // Texels that no object covers stay zero in all four channels.
  const float clear[4] = {0, 0, 0, 0};
  device.Clear(kClearAll, clear, 1.0f, 0);
  bool readBack;
  {
    // Its destructor restores the matrices at the end of this block, before the target is released
    // and the frame ends.
    SavedDeviceMatrices saved(device);
    device.SetInvertProjectionMatrix(false);
    Matrix4x4f matrix;
    // Maps x and y from 0 to 1 onto the whole target. With identity view and world matrices, a
    // vertex placed at lightmap coordinate (0.5, 0.5) lands in the centre.
    device.SetProjectionMatrix(matrix.SetOrtho(0, 1, 0, 1, -1, 1));
    device.SetViewMatrix(matrix.SetIdentity());
    device.SetWorldMatrix(matrix);
    DrawObjects(device, kind, flags, objects);
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(true);
    DrawObjects(device, kind, flags, objects); // thin charts get their edge texels too
    device.SetWireframe(wireframe);
    // Must run while the target is still active and held, so it comes before the release below.
    readBack = device.ReadbackTexture(image, 0, 0, width, height, 0, 0);
  }
  pool->ReleaseTempBuffer(target);
  if (beganFrame)
    device.EndFrame();
  // When the read-back fails, the caller's buffer is left untouched.
  if (readBack)
    ReorderToRGBA(image.GetImageData(), rgba, size_t(width) * size_t(height));
  RenderTexture::SetActive(nullptr, 0, -1, 0);
  return readBack;
}

void InstallGIMetaPassRenderer() { SetGIMetaPassRenderer(&RenderGIMetaPass); }
