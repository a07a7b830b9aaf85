/*
 * Lends out render textures and keeps returned ones for reuse. GetTempBuffer resolves default
 * formats and camera-relative sizes first, then looks for an exact match in the free list and
 * creates a texture when there is none. An instance ID moves between m_InUse while lent and a list
 * node while free. ReleaseTempBuffer appends nodes stamped with m_Frame, and GarbageCollect
 * advances that counter and destroys what has waited too long. The install function at the end
 * connects all this to the player's start-up and loop hooks.
 */
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

#include <bit>
#include <cstdio>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/MemoryPool.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
TempRenderTexturePool* gPool = nullptr;
// Must be at least sizeof(FreeNode): two 8-byte pointers and two 4-byte integers make 24 on a
// 64-bit platform.
constexpr uint32_t kNodeBlockSize = 24;     // bytes
constexpr uint32_t kNodeBubbleSize = 32768; // bytes
constexpr unsigned kTempHideFlags = 61;
constexpr const char* kNotTaken = "Attempting to release RenderTexture that were not gotten as a temp buffer";

bool IsPowerOfTwo(int value) { return value > 0 && std::has_single_bit(unsigned(value)); }

// A side of a request sized by the camera: a negative -n is a 1/n part of
// the camera's side (-1 full, -2 half); 0 or positive is the camera's side.
int SideFromCamera(int requested, int cameraSide)
{
  if (requested >= 0)
    return cameraSide;
  return cameraSide / -requested;
}
} // namespace

TempRenderTexturePool::TempRenderTexturePool()
{
  // An empty list is the sentinel linked to itself, so linking and unlinking never meet a null
  // neighbour.
  m_Sentinel.prev = m_Sentinel.next = &m_Sentinel;
  m_Sentinel.releaseFrame = m_Sentinel.instanceID = 0;
}

TempRenderTexturePool::~TempRenderTexturePool()
{
  // Frees the nodes but not the textures they name; Cleanup must run first for those to be
  // deleted. The node pool goes last because UnlinkAndFree returns nodes to it.
  while (m_Sentinel.next != &m_Sentinel)
    UnlinkAndFree(m_Sentinel.next);
  KYVEX_DELETE(m_NodePool, kMemTexture);
}

MemoryPool& TempRenderTexturePool::Nodes()
{
  if (m_NodePool == nullptr)
    m_NodePool = KYVEX_NEW(MemoryPool, kMemTexture)(true, "mempoolalloc", kNodeBlockSize, kNodeBubbleSize);
  return *m_NodePool;
}

// The node's memory goes back to the pool here, so callers must read its ID and next link
// beforehand.
void TempRenderTexturePool::UnlinkAndFree(FreeNode* node)
{
  node->prev->next = node->next;
  node->next->prev = node->prev;
  --m_FreeCount;
  Nodes().Deallocate(node);
}

RenderTexture* TempRenderTexturePool::TakeMatchingFree(int width, int height, int depthFormat, int colorFormat,
                                                       int dimension, bool sRGB, int antiAliasing,
                                                       bool resolvableDepth)
{
  for (FreeNode* node = m_Sentinel.next; node != &m_Sentinel; node = node->next)
  {
    auto* texture = InstanceIDToObjectOfClass<RenderTexture>(node->instanceID);
    // A texture destroyed elsewhere resolves to null and is passed over; its node stays listed
    // until GarbageCollect or Cleanup drops it.
    if (texture == nullptr || texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
        texture->GetDimension() != dimension || texture->GetSRGBReadWrite() != sRGB ||
        texture->GetAntiAliasing() != antiAliasing || texture->GetResolvableDepth() != resolvableDepth ||
        texture->GetWidth() != width || texture->GetHeight() != height)
      continue;
    m_InUse.insert(node->instanceID);
    UnlinkAndFree(node);
    return texture;
  }
  return nullptr;
}

RenderTexture* TempRenderTexturePool::GetTempBuffer(int width, int height, int depthFormat, int colorFormat, int flags,
                                                    int readWrite, int antiAliasing)
{
  GfxDevice& device = GetGfxDevice();
  // Free textures are compared by their actual format, so the default placeholders have to be
  // replaced before the search.
  if (colorFormat == kRTFormatDefaultHDR)
    colorFormat = device.GetDefaultHDRRenderTextureFormat();
  else if (colorFormat == kRTFormatDefault)
    colorFormat = device.GetDefaultRenderTextureFormat();
  const bool linear = GetActiveColorSpace() == kLinearColorSpace;
  const bool wantSRGB = (readWrite == kTempBufferReadWriteSRGB || (readWrite == kTempBufferReadWriteDefault && linear)) &&
                        colorFormat != device.GetDefaultHDRRenderTextureFormat();
  // What the texture will really store: its setter keeps sRGB only in a
  // linear project. Matching on this lets gamma-space sRGB requests reuse.
  const bool storedSRGB = wantSRGB && linear;

  const bool cube = flags & kTempBufferCube;
  // One side below 1 makes both follow the camera: 512 by -2 with a 1920 x 1080 viewport gives
  // 1920 x 540, and the 512 is ignored. Cubes cannot be sized this way and get null.
  if (width < 1 || height < 1)
  {
    int cameraWidth = 0, cameraHeight = 0;
    const auto& viewport = GetRenderTextureCameraHooks().currentCameraViewportSize;
    if (cube || !(viewport && viewport(cameraWidth, cameraHeight)))
      return nullptr;
    // A request sized by the camera is sized by it on both sides.
    width = SideFromCamera(width, cameraWidth);
    height = SideFromCamera(height, cameraHeight);
  }
  // Leaves 1, 2, 4 and 8 samples; 3 or 16 gives null.
  if (antiAliasing < 1 || antiAliasing > 8 || !IsPowerOfTwo(antiAliasing))
    return nullptr;
  if (cube && (width != height || !IsPowerOfTwo(width)))
    return nullptr;

  const int dimension = cube ? kTexDimCube : kTexDim2D;
  const bool resolvableDepth = flags & kTempBufferResolvableDepth;
  const bool fromScript = flags & kTempBufferScriptRequest;
  if (RenderTexture* texture = TakeMatchingFree(width, height, depthFormat, colorFormat, dimension, storedSRGB,
                                                antiAliasing, resolvableDepth))
  {
    // The last user may have changed the sampler settings, which the search does not compare, so
    // they are put back before the texture is lent again.
    texture->GetSettings().Reset();
    texture->GetSettings().m_WrapMode = 1;
    texture->GetSettings().m_Aniso = 0;
    texture->ApplySettings();
    texture->SetCreatedFromScript(fromScript);
    // Other requests skip this call, so their users should not count on the contents they find.
    if (fromScript)
      texture->DiscardContents();
    return texture;
  }

  auto* texture = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
  // Counted before naming, so the first texture is "TempBuffer 1 256x128" for that size. Cleanup
  // does not restart the numbers.
  ++m_CreatedCount;
  texture->SetHideFlags(kTempHideFlags);
  char name[64];
  std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, width, height);
  texture->SetName(name);
  // The properties are all set before AwakeAfterLoad and Create, so that creation sees the
  // requested size and formats.
  texture->SetWidth(width);
  texture->SetHeight(height);
  texture->SetColorFormat(colorFormat);
  texture->SetDepthFormat(depthFormat);
  texture->SetDimension(dimension);
  texture->SetSRGBReadWrite(wantSRGB);
  texture->SetAntiAliasing(antiAliasing);
  texture->SetResolvableDepth(resolvableDepth);
  texture->AwakeAfterLoad(0);
  texture->Create(); // one that cannot be created now is created on activation
  m_InUse.insert(texture->GetInstanceID());
  return texture;
}

void TempRenderTexturePool::ReleaseTempBuffer(RenderTexture* texture)
{
  if (texture == nullptr)
    return;
  const int id = texture->GetInstanceID();
  // Erasing fails for a foreign texture and for a second release alike, which keeps a texture from
  // getting two free nodes and being lent twice.
  if (m_InUse.erase(id) == 0)
  {
    ObjectLogError(kNotTaken, id);
    return;
  }
  auto* node = static_cast<FreeNode*>(Nodes().Allocate());
  node->releaseFrame = m_Frame;
  node->instanceID = id;
  // Inserted before the sentinel, at the newest end. The old tail is reached through
  // m_Sentinel.prev, so that link is overwritten last.
  node->next = &m_Sentinel;
  node->prev = m_Sentinel.prev;
  m_Sentinel.prev->next = node;
  m_Sentinel.prev = node;
  ++m_FreeCount;
}

void TempRenderTexturePool::GarbageCollect(int maxAge)
{
  // Advancing first makes anything released before this pass at least 1 old, so maxAge 0 empties
  // the free list. With 15, a texture released at frame 10 survives the pass to 25 and goes at 26.
  ++m_Frame;
  for (FreeNode* node = m_Sentinel.next; node != &m_Sentinel;)
  {
    // Saved now because the node may be freed below.
    FreeNode* next = node->next;
    const int age = m_Frame - node->releaseFrame;
    if (age > maxAge || age < 0)
    {
      if (Object* texture = FindLoadedObject(node->instanceID))
        DeleteSingleObject(texture);
      UnlinkAndFree(node);
    }
    node = next;
  }
}

void TempRenderTexturePool::Cleanup()
{
  // Lent textures are deleted too. Whoever still holds one must not release it afterwards, since
  // ReleaseTempBuffer reads the ID through the pointer.
  for (int id : m_InUse)
    if (Object* texture = FindLoadedObject(id))
      DeleteSingleObject(texture);
  m_InUse.clear();
  while (m_Sentinel.next != &m_Sentinel)
  {
    if (Object* texture = FindLoadedObject(m_Sentinel.next->instanceID))
      DeleteSingleObject(texture);
    UnlinkAndFree(m_Sentinel.next);
  }
}

void CreateRenderTexturePool()
{
  if (gPool == nullptr)
    gPool = KYVEX_NEW(TempRenderTexturePool, kMemTexture)();
}

void DestroyRenderTexturePool()
{
  KYVEX_DELETE(gPool, kMemTexture);
  // Lets the accessor report that there is no pool, and lets CreateRenderTexturePool make a new
  // one.
  gPool = nullptr;
}

TempRenderTexturePool* GetRenderTexturePool() { return gPool; }

namespace
{
void CollectRenderTexturePool(int maxAge)
{
  // The hooks stay installed while no pool exists, so a call before creation or after destruction
  // does nothing.
  if (TempRenderTexturePool* pool = GetRenderTexturePool())
    pool->GarbageCollect(maxAge);
}
} // namespace

void InstallRenderTexturePoolServices()
{
  PlayerStartupServices& startup = GetPlayerStartupServices();
  startup.createTemporaryRenderTexturePool = CreateRenderTexturePool;
  startup.destroyTemporaryRenderTexturePool = DestroyRenderTexturePool;
  startup.deleteTemporaryRenderTextures = []
  {
    if (TempRenderTexturePool* pool = GetRenderTexturePool())
      pool->Cleanup();
  };
  startup.releaseUnusedTemporaryRenderTextures = [] { CollectRenderTexturePool(0); };
  GetPlayerLoopServices().updateTemporaryRenderTextures = [] { CollectRenderTexturePool(kTempBufferMaxFreeFrames); };
}
