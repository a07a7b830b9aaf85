/*
 * Keeps a render target's description in plain fields and turns it into device surfaces on demand.
 * The setters and AwakeAfterLoad adjust the fields; Create checks them against the device caps,
 * picks a sample count, decides which surface gets which texture ID, makes the surfaces and
 * applies the sampling settings. Having a colour or depth surface is the one test for being
 * created: it makes the setters here refuse and lets ApplySettings take effect. DestroySurfaces
 * takes back the memory count and format registration and nulls the handles, so a later Create
 * starts afresh. A shared list of awoken textures lets ReleaseAll reach them.
 */
#include "Runtime/Shaders/Textures/RenderTexture.h"

#include <algorithm>
#include <bit>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/ResourceReload.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Image/RenderTextureLookup.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
// Indexed directly by colour format, so it needs one entry for each value from 0 to kRTFormatLast;
// a new format has to extend both.
constexpr int kBytesPerPixel[kRTFormatLast + 1] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
// Indexed by depth format. The 24-bit format (2) is counted as 4 bytes a pixel, not 3.
constexpr int kDepthBytesPerPixel[3] = {0, 2, 4};
constexpr int kWrapRepeat = 0;
constexpr int kWrapClamp = 1;

// The sign test matters: cast to unsigned, the lowest int is a single high bit and would pass as a
// power of two.
bool IsPowerOfTwo(int value) { return value > 0 && std::has_single_bit(unsigned(value)); }

std::vector<RenderTexture*>& List()
{
  static std::vector<RenderTexture*> list;
  return list;
}

// Depth-only: the colour format is a depth format the device stores natively.
bool IsDepthOnly(int colorFormat)
{
  // Without the matching cap, the same format takes the ordinary colour path in Create and in the
  // memory estimate.
  const GpuCaps& caps = GetGpuCaps();
  return (colorFormat == kRTFormatShadowMapTexture && caps.hasNativeShadowMap) ||
         (colorFormat == kRTFormatDepthTexture && caps.hasNativeDepthTexture);
}

// Asked by SetMipMap and again by Create, since the dimension may change between the two.
bool MipsAllowed(bool requested, int dimension)
{
  const GpuCaps& caps = GetGpuCaps();
  return requested && caps.hasMipMappedRenderTextures && !(dimension == kTexDimCube && caps.noCubeMipRenderTextures) &&
         !(dimension == kTexDim3D && caps.noVolumeMipRenderTextures);
}

// Replaces the two default formats (7 and 9) with the device's choice. Create uses the result for
// the sample masks and the surfaces, while m_ColorFormat keeps its value.
int DeviceFormat(int format)
{
  if (format == kRTFormatDefaultHDR)
    return GetGfxDevice().GetDefaultHDRRenderTextureFormat();
  if (format == kRTFormatDefault)
    return GetGfxDevice().GetDefaultRenderTextureFormat();
  return format;
}

// The sample count the device can give for this colour and depth format.
int SupportedSamples(int requested, int deviceFormat, int depthFormat, bool sRGB, int dimension)
{
  const GpuCaps& caps = GetGpuCaps();
  int samples = std::clamp(requested, 1, 8);
  if (!caps.hasMultiSample)
    return 1;
  const int32_t colorMask = sRGB ? caps.sampleCountMasksSRGB[deviceFormat] : caps.sampleCountMasks[deviceFormat];
  const int32_t depthMask = caps.depthSampleCountMasks[depthFormat];
  // Bit n of a mask stands for n samples, so 4 samples is bit 4 (value 16). Colour and depth must
  // both have it: a request for 8 where the masks share only 2 and 4 fails at 8, halves to 4 and
  // stops. With nothing in common the result is 1.
  while (samples >= 2 && (!(colorMask & (1 << samples)) || !(depthMask & (1 << samples))))
    samples /= 2;
  return dimension == kTexDim2D ? samples : 1;
}
} // namespace

RenderTextureCameraHooks& GetRenderTextureCameraHooks()
{
  // One shared instance, handed out by reference to be filled in. A hook may still be empty, so
  // test it before calling.
  static RenderTextureCameraHooks hooks;
  return hooks;
}

RenderTexture::RenderTexture(MemLabelIdentifier label, int mode) : Texture(label, mode)
{
  // The second ID is reserved up front but stays idle until Create gives it to a depth surface
  // that can be sampled; m_SecondaryTexIDUsed records whether that happened.
  if (IsGfxDevice())
    m_SecondaryTexID = GetThreadableGfxDevice().CreateTextureID();
  m_TextureSettings.m_WrapMode = kWrapClamp;
}

RenderTexture::~RenderTexture()
{
  if (GfxDevice* device = GetGfxDeviceNoCheck())
    device->FreeTextureID(m_SecondaryTexID);
}

void RenderTexture::RegisterClass() { RegisterClassAfterBase<RenderTexture, Texture>("RenderTexture", false); }

void RenderTexture::InitializeClass()
{
  // Reads the whole hook set, changes one entry and writes it back, so that the other hooks
  // survive.
  GfxResourceReloadHooks hooks = GetGfxResourceReloadHooks();
  hooks.releaseAllRenderTextures = ReleaseAll;
  SetGfxResourceReloadHooks(hooks);
}

void RenderTexture::CleanupClass()
{
  GfxResourceReloadHooks hooks = GetGfxResourceReloadHooks();
  hooks.releaseAllRenderTextures = nullptr;
  SetGfxResourceReloadHooks(hooks);
}

const std::vector<RenderTexture*>& RenderTexture::GetList() { return List(); }

void RenderTexture::Link()
{
  // Unlinking first keeps a texture that awakes again from being listed twice, and moves it to the
  // front.
  Unlink();
  List().insert(List().begin(), this);
  m_Linked = true;
}

void RenderTexture::Unlink()
{
  // The flag makes a repeated call do nothing and ensures that the search below finds the entry,
  // as erase must not be given the end iterator.
  if (!m_Linked)
    return;
  auto& list = List();
  list.erase(std::find(list.begin(), list.end(), this));
  m_Linked = false;
}

void RenderTexture::CleanupBeforeDestroy()
{
  // The surfaces go first, while m_TexID is still there to unregister the format; the base class
  // cleans up last.
  Release();
  Unlink();
  TextureIdMap::Remove(m_SecondaryTexID);
  Texture::CleanupBeforeDestroy();
}

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
  Texture::Transfer(transfer);
  transfer.Transfer(m_Width, "m_Width");
  transfer.Transfer(m_Height, "m_Height");
  transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
  transfer.Transfer(m_DepthFormat, "m_DepthFormat");
  transfer.Transfer(m_ColorFormat, "m_ColorFormat");
  transfer.Transfer(m_MipMap, "m_MipMap");
  transfer.Transfer(m_GenerateMips, "m_GenerateMips");
  transfer.Transfer(m_SRGB, "m_SRGB");
  transfer.Align();
  transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(RenderTexture)

void RenderTexture::AwakeAfterLoad(int mode)
{
  Texture::AwakeAfterLoad(mode);
  // Loaded values can be out of range, so they are corrected before the steps below depend on
  // them.
  m_Width = std::max(m_Width, 1);
  m_Height = std::max(m_Height, 1);
  m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
  m_VolumeDepth = std::max(m_VolumeDepth, 1);
  if (IsDepthRTFormat(m_ColorFormat))
    m_MipMap = false;
  // Has to precede the power-of-two test: a 64x100 cube becomes 64x64 and may keep repeat
  // wrapping, while 100x64 becomes 100x100 and is switched to clamp.
  if (m_Dimension == kTexDimCube)
    m_Height = m_Width;
  if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == kWrapRepeat)
    m_TextureSettings.m_WrapMode = kWrapClamp;
  if (IsDepthRTFormat(m_ColorFormat))
    m_TextureSettings.m_WrapMode = kWrapClamp;
  Link();
  UpdateTexelSize(m_MipMap);
}

bool RenderTexture::RefuseWhenCreated(const char* what) const
{
  // Setters ask this before writing, so the fields of a created texture go on describing its real
  // surfaces.
  if (!IsCreated())
    return false;
  ObjectLogError(std::string("Setting ") + what + " of already created render texture is not supported!",
                 GetInstanceID());
  return true;
}

void RenderTexture::SetWidth(int width)
{
  if (RefuseWhenCreated("width"))
    return;
  // Sizes below 1 are accepted here; Create is what refuses them.
  m_Width = width;
  UpdateTexelSize(m_MipMap);
}

void RenderTexture::SetHeight(int height)
{
  if (RefuseWhenCreated("height"))
    return;
  m_Height = height;
  UpdateTexelSize(m_MipMap);
}

void RenderTexture::SetDimension(int dimension)
{
  if (!RefuseWhenCreated("dimension"))
    m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int samples)
{
  if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
  {
    ObjectLogError("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
    return;
  }
  if (!RefuseWhenCreated("anti-aliasing"))
    m_AntiAliasing = samples;
}

void RenderTexture::SetMipMap(bool mipMap)
{
  if (RefuseWhenCreated("mipmap mode"))
    return;
  // Depends on the dimension, so set that first. A request the device cannot serve is stored as
  // false without a message.
  m_MipMap = MipsAllowed(mipMap, m_Dimension);
  UpdateTexelSize(m_MipMap);
}

void RenderTexture::SetGenerateMips(bool generate)
{
  if (m_MipMap && m_DepthFormat != 0 && !generate)
  {
    ObjectLog(kObjectLogScriptWarning, "Mipmapped RenderTextures with manual mip generation can't have depth buffer",
              GetInstanceID());
    // The request is changed rather than rejected: the call goes on and stores automatic
    // generation.
    generate = true;
  }
  if (!RefuseWhenCreated("mipmap generation"))
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
  if (RefuseWhenCreated("sRGB mode"))
    return;
  // Reads the colour format as it is now, so set the format before asking for sRGB. In any colour
  // space but linear the result is false.
  m_SRGB = sRGB && GetActiveColorSpace() == kLinearColorSpace &&
           m_ColorFormat != GetGfxDevice().GetDefaultHDRRenderTextureFormat();
}

void RenderTexture::SetDepthFormat(int format)
{
  if (format < 0 || format > 2)
  {
    ObjectLogError("Invalid DepthBufferFormat!");
    return;
  }
  if (!RefuseWhenCreated("depth format"))
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
  // The default format (7) is resolved at once, so the getter reports a concrete one. Default HDR
  // (9) is stored as it is and resolved by DeviceFormat during Create.
  if (format == kRTFormatDefault)
    format = GetGfxDevice().GetDefaultRenderTextureFormat();
  if (format < 0 || format > kRTFormatLast)
  {
    ObjectLogError("Invalid RenderTextureFormat!");
    return;
  }
  if (RefuseWhenCreated("color format"))
    return;
  m_ColorFormat = format;
  if (IsDepthRTFormat(format))
    m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::UpdateTexelSize(bool mipMapped)
{
  // Reset first, so that a zero size leaves with a count of 1 and without a division by zero.
  m_MipCount = 1;
  if (m_Width == 0 || m_Height == 0)
    return;
  SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
  if (mipMapped)
    m_MipCount = CalculateMipMapCount(m_Width, m_Height, 1);
}

void RenderTexture::SetVerticalTexelSizeSign(bool positive)
{
  if (GetGpuCaps().renderTargetsNeedNoFlip)
    return;
  // Working from the magnitude makes repeated calls with the same sign harmless. UpdateTexelSize
  // passes positive sizes again, so set the sign after a resize.
  const float magnitude = std::abs(m_TexelSizeY);
  m_TexelSizeY = positive ? magnitude : -magnitude;
}

int RenderTexture::GetBytesPerPixel(int colorFormat)
{
  return colorFormat >= 0 && colorFormat <= kRTFormatLast ? kBytesPerPixel[colorFormat] : 0;
}

unsigned RenderTexture::EstimateMemorySize(int width, int height, int volumeDepth, int colorFormat, int depthFormat,
                                           int dimension, bool mipMapped)
{
  const unsigned colorBytes = IsDepthOnly(colorFormat) ? 0 : unsigned(GetBytesPerPixel(colorFormat));
  unsigned color = colorBytes * unsigned(width) * unsigned(height);
  if (dimension == kTexDimCube)
    color *= 6;
  else if (dimension == kTexDim3D)
    color *= unsigned(volumeDepth);
  // A mip chain adds a quarter, a sixteenth and so on, about a third in all. 256x256 at 4 bytes is
  // 262144, or 349525 with mips; a 24-bit depth buffer adds 262144, making 611669. Depth is
  // counted as a single layer without mips, even for cubes.
  if (GetGpuCaps().hasMipMappedRenderTextures && mipMapped)
    color += color / 3;
  const int depthBytes = depthFormat >= 0 && depthFormat <= 2 ? kDepthBytesPerPixel[depthFormat] : 0;
  return color + unsigned(width) * unsigned(height) * unsigned(depthBytes);
}

unsigned RenderTexture::GetRuntimeMemorySize() const
{
  // Uses the sample count asked for: 256x256 with 4-byte colour and neither mips nor depth counts
  // 262144 * 4 = 1048576 bytes.
  return EstimateMemorySize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension, m_MipMap) *
         unsigned(m_AntiAliasing);
}

bool RenderTexture::IsEnabled() { return IsGfxDevice() && GetGpuCaps().hasRenderToTexture; }

// The checks of creation before any surface exists; sizes may be halved to
// fit the device.
bool RenderTexture::CheckSizeAndCaps(bool& depthOnly)
{
  const GpuCaps& caps = GetGpuCaps();
  auto fail = [this](const char* reason)
  {
    ObjectLogError(std::string("RenderTexture.Create failed: ") + reason, GetInstanceID());
    return false;
  };
  if (m_Width < 1 || m_Height < 1)
    return fail("width & height must be larger than 0");
  // Still holds after the halving below, since half of a power of two, or the floor of 4, is again
  // a power of two.
  const bool powerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
  if (m_Dimension == kTexDimCube && (!powerOfTwo || m_Width != m_Height))
    return fail("cube maps must be power of two and width must match height");
  GfxDevice& device = GetGfxDevice();
  if (!device.IsRenderTextureSizeSupported(m_Width, m_Height))
  {
    if (!powerOfTwo)
      return fail("requested size is too large.");
    // The loop below stops shrinking at 4 pixels a side, so with a smaller device limit it might
    // not end.
    if (caps.maxRenderTextureSize <= 3)
      return fail("maxRenderTextureSize is too small");
    while (!device.IsRenderTextureSizeSupported(m_Width, m_Height))
    {
      // Both sides halve together, with a floor of 4. On a device that takes up to 4096 a side,
      // 8192x2048 becomes 4096x1024. The fields keep the new size, so the getters report it too.
      m_Width = std::max(m_Width / 2, 4);
      m_Height = std::max(m_Height / 2, 4);
    }
  }
  // The range test must come first, as the format indexes the caps array.
  if (m_ColorFormat < 0 || m_ColorFormat > kRTFormatLast || !caps.supportsRenderTextureFormat[m_ColorFormat])
    return fail("format unsupported.");
  if (caps.npotRenderTextureSupport == 0 && !powerOfTwo)
    return fail("non-power-of-two sizes not supported.");
  if (m_Dimension == kTexDimCube && (!caps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
    return fail("cubemap not supported.");
  if (m_Dimension == kTexDim3D && !(caps.has3DTexture && caps.hasRenderTo3DTexture))
    return fail("volume texture not supported.");
  depthOnly = IsDepthOnly(m_ColorFormat);
  if (depthOnly && m_DepthFormat == 0)
  {
    ObjectLog(kObjectLogScriptWarning,
              "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a "
              "16 bit depth buffer.",
              GetInstanceID());
    // A depth-only texture keeps its content in the depth surface, so it cannot go without one.
    // The change stays in the field.
    m_DepthFormat = 1;
  }
  return true;
}

bool RenderTexture::Create()
{
  if (!IsEnabled())
    return false;
  // This early exit lets activation and GrabPixels call Create each time they need the texture.
  if (IsCreated())
    return true;
  bool depthOnly = false;
  // Comes before every choice below, because it may change the width, height and depth format they
  // are based on.
  if (!CheckSizeAndCaps(depthOnly))
    return false;

  const GpuCaps& caps = GetGpuCaps();
  GfxDevice& device = GetGfxDevice();
  const int deviceFormat = DeviceFormat(m_ColorFormat);
  const int samples = SupportedSamples(m_AntiAliasing, deviceFormat, m_DepthFormat, m_SRGB, m_Dimension);
  // Failing one of these conditions drops the mips but not the creation; m_MipMap still holds the
  // request.
  const bool mips = MipsAllowed(m_MipMap, m_Dimension) && IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height) &&
                    samples < 2;
  const bool separateResolve = samples >= 2 && !caps.msaaSurfaceIsTexture;

  TextureID colorID = 0, resolveID = 0, depthID = 0;
  m_SecondaryTexIDUsed = false;
  // m_TexID goes to the surface whose content is to be sampled: depth for a single-sampled
  // depth-only texture, the resolve surface when the device cannot sample multisampled colour,
  // otherwise the colour surface. An ID left at 0 means the surface gets no texture of its own.
  if (depthOnly)
    depthID = samples < 2 ? m_TexID : 0;
  else
  {
    (separateResolve ? resolveID : colorID) = m_TexID;
    // Only a single-sampled 2D texture with a depth buffer can offer its depth for sampling next
    // to its colour, and that takes the second ID.
    if (m_Dimension == kTexDim2D && samples < 2 && m_DepthFormat != 0 && caps.hasSampleableDepthSurface &&
        !caps.noSampleableDepthSurface)
    {
      depthID = m_SecondaryTexID;
      m_SecondaryTexIDUsed = true;
    }
  }

  uint32_t colorFlags = 0;
  if (mips)
    colorFlags |= kSurfaceCreateMipmap;
  if (m_GenerateMips)
    colorFlags |= kSurfaceCreateAutoGenMips;
  if (m_SRGB)
    colorFlags |= kSurfaceCreateSRGB;
  // A depth-only texture still gets a colour surface, marked as never used.
  if (depthOnly)
    colorFlags |= kSurfaceCreateNeverUsed;
  m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension,
                                                   deviceFormat, colorFlags);
  if (separateResolve)
    m_ResolveSurface = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension,
                                                       deviceFormat, colorFlags | kSurfaceCreateResolve);

  uint32_t depthFlags = 0;
  if (m_ResolvableDepth)
    depthFlags |= kSurfaceCreateSampleOnly;
  if (m_ColorFormat == kRTFormatShadowMapTexture)
    depthFlags |= kSurfaceCreateShadowmap;
  if (depthID == 0 && m_DepthFormat == 0)
    depthFlags |= kSurfaceCreateNeverUsed;
  m_DepthSurface =
      device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);

  // One surface may exist without the other, and DestroySurfaces frees whichever was made. The
  // memory size is still 0 here, so the device's total does not change.
  if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
  {
    ObjectLogError("RenderTexture.Create failed", GetInstanceID());
    DestroySurfaces();
    return false;
  }

  // Stored so that DestroySurfaces subtracts the very number added here instead of a fresh
  // estimate.
  m_MemorySize = int(GetRuntimeMemorySize());
  device.AddRenderTextureMemory(m_MemorySize);
  TextureIdMap::Update(m_TexID, this);
  RegisterRenderTextureFormat(m_TexID, m_ColorFormat);
  if (m_SecondaryTexIDUsed)
    TextureIdMap::Update(m_SecondaryTexID, this);
  if (m_CreatedFromScript)
  {
    device.RenderTextureCreatedHint(m_ColorSurface, 2, -4);
    device.RenderTextureCreatedHint(m_DepthSurface, 2, -4);
  }
  device.SetRenderSurfaceName(m_ColorSurface, GetName());
  device.SetRenderSurfaceName(m_DepthSurface, GetName());
  SetStoredColorSpace(m_SRGB ? 1 : 0);
  // Uses the mips decided above, not m_MipMap, and picks up a size that was halved.
  UpdateTexelSize(mips);
  // Only works now that the surfaces exist; before that ApplySettings returns at once.
  ApplySettings();
  return true;
}

void RenderTexture::ApplySettings()
{
  // Before Create the settings are only stored: Create applies them. Applied
  // now they would give the device a record for a texture that may never be
  // made, and nothing would free it.
  if (!IsCreated())
    return;
  const GfxDevice* device = GetGfxDeviceNoCheck();
  const int renderer = device ? device->GetRenderer() : 0;
  // Despite the name, desktop OpenGL core counts too.
  const bool isGLES = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
                      renderer == kGfxRendererOpenGLCore;
  if (const GpuCapsGL* gl = GetGpuCapsGL(); isGLES && gl != nullptr)
  {
    // Where the device cannot filter the format linearly, the filter mode is overwritten with 0 in
    // the stored settings, not just for this call.
    if ((RTFormatNeedsHalfFloatFiltering(m_ColorFormat) && !gl->hasHalfFloatLinearFilter) ||
        (RTFormatNeedsFloatFiltering(m_ColorFormat) && !gl->hasFloatLinearFilter))
      m_TextureSettings.m_FilterMode = 0;
  }
  // Both IDs share one set of settings, so a sampleable depth surface turns anisotropy off for the
  // colour as well.
  if (IsDepthRTFormat(m_ColorFormat) || m_SecondaryTexIDUsed)
    m_TextureSettings.m_Aniso = 0;
  ApplySettingsTo(m_TexID, HasMipMap());
  if (m_SecondaryTexIDUsed)
    ApplySettingsTo(m_SecondaryTexID, HasMipMap());
}

void RenderTexture::Release()
{
  if (GfxDevice* device = GetGfxDeviceNoCheck(); device != nullptr && device->GetActiveRenderTexture(0) == this)
  {
    ObjectLogError("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
    // Clears all slots, so that GetActive and the next target switch no longer meet this texture.
    for (int i = 0; i < GfxDevice::kMaxActiveRenderTextures; ++i)
      device->SetActiveRenderTexture(i, nullptr);
  }
  DestroySurfaces();
}

void RenderTexture::DestroySurfaces()
{
  if (!IsCreated())
    return;
  GfxDevice& device = GetGfxDevice();
  device.AddRenderTextureMemory(-int64_t(m_MemorySize));
  m_MemorySize = 0;
  UnregisterRenderTextureFormat(m_TexID);
  // Called while the surfaces still exist, so cameras can let go of the target before its handles
  // are destroyed.
  if (const auto& released = GetRenderTextureCameraHooks().surfacesReleased)
    released(GetInstanceID());
  // Nulling each handle is what makes IsCreated false and lets the setters and Create work again.
  for (RenderSurfaceHandle* surface : {&m_ColorSurface, &m_ResolveSurface, &m_DepthSurface})
  {
    if (*surface == nullptr)
      continue;
    device.DestroyRenderSurface(*surface);
    *surface = nullptr;
  }
}

void RenderTexture::DiscardContents() { DiscardContents(true, true); }

void RenderTexture::DiscardContents(bool color, bool depth)
{
  if (IsCreated())
    DiscardSurfaces(this, color, depth);
}

void RenderTexture::DiscardSurfaces(RenderTexture* texture, bool color, bool depth)
{
  GfxDevice& device = GetGfxDevice();
  // Only a texture can have a resolve surface; for the back buffer that handle stays null and is
  // skipped.
  RenderSurfaceHandle colorSurface = texture ? texture->m_ColorSurface : device.GetBackBufferColorSurface();
  RenderSurfaceHandle resolveSurface = texture ? texture->m_ResolveSurface : nullptr;
  RenderSurfaceHandle depthSurface = texture ? texture->m_DepthSurface : device.GetBackBufferDepthSurface();
  if (color && colorSurface)
    device.DiscardContents(colorSurface);
  if (color && resolveSurface)
    device.DiscardContents(resolveSurface);
  if (depth && depthSurface)
    device.DiscardContents(depthSurface);
}

void RenderTexture::MarkRestoreExpected()
{
  GfxDevice& device = GetGfxDevice();
  device.SurfaceHint(m_ColorSurface);
  device.SurfaceHint(m_DepthSurface);
  device.SurfaceHint(m_ResolveSurface);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
  if (!Create())
    return;
  // With a separate resolve surface the copy goes there, since that is the surface shaders sample
  // through m_TexID.
  RenderSurfaceHandle target = m_AntiAliasing > 1 && m_ResolveSurface ? m_ResolveSurface : m_ColorSurface;
  if (target == nullptr)
    return;
  // The part left of or above the origin is cut off: x = -10 with width 100 becomes x = 0 with
  // width 90.
  if (x < 0)
  {
    width += x;
    x = 0;
  }
  if (y < 0)
  {
    height += y;
    y = 0;
  }
  width = std::min(width, m_Width);
  height = std::min(height, m_Height);
  // A rectangle clipped to nothing has nothing to copy.
  if (width <= 0 || height <= 0)
    return;
  GfxDevice& device = GetGfxDevice();
  device.GrabIntoRenderTexture(target, m_DepthSurface, x, y, width, height);
  device.CountGrab();
}

RenderTexture* RenderTexture::GetActive()
{
  GfxDevice* device = GetGfxDeviceNoCheck();
  // Slot 0 stands for the active texture even with several targets; null means the back buffer or
  // no device.
  return device ? static_cast<RenderTexture*>(device->GetActiveRenderTexture(0)) : nullptr;
}

void RenderTexture::ReleaseAll()
{
  // Returning to the back buffer first keeps Release from finding its texture active and logging
  // an error.
  SetActive(nullptr, 0, -1, 0);
  // Walks a copy, because Release calls the surfacesReleased hook, which may change the list.
  // Released textures stay listed, as only Unlink removes them.
  for (RenderTexture* texture : std::vector<RenderTexture*>(List()))
    texture->Release();
}
