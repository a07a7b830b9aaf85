#pragma once
// RenderTexture: a texture the device renders into. Its size, formats and
// options are plain fields until Create turns them into device surfaces (a
// colour surface, a single-sample resolve surface for multisampled colour
// the device cannot sample, and a depth surface). Once created, every
// property that shapes the surfaces is frozen: the setters log an error and
// keep the old value until Release.
//
// All live render textures are kept in one list (front = most recently
// awoken) so that a lost graphics context can release them all; they are
// re-created on their next use.
//
// Threading: main thread only.
// Ownership: a render texture owns its surfaces and its secondary (depth
// sampling) texture ID.
#include <functional>
#include <vector>

#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Shaders/Textures/Texture.h"

// What the render-texture code needs from the cameras. The camera system
// fills these; tests fill them until it does.
struct RenderTextureCameraHooks
{
  // The surfaces of the render texture with this instance ID are going
  // away: cameras targeting it drop their target. Named by its ID, as a
  // texture being destroyed has already left the instance-ID map and a
  // camera's reference to it no longer resolves.
  std::function<void(int textureInstanceID)> surfacesReleased;
  // The current camera's pixel rectangle; false when there is no current
  // camera or it does not ask for its rectangle to be used.
  std::function<bool(Rectf&)> currentCameraPixelRect;
  // Where the current camera draws in its current target: the whole
  // intermediate texture when it renders into one, else its pixel
  // rectangle; false without a current camera.
  std::function<bool(Rectf&)> currentCameraRenderRect;
  // The current camera's pixel viewport size; false without a current camera.
  std::function<bool(int& width, int& height)> currentCameraViewportSize;
  // Whether the current camera renders in HDR (grab passes then take HDR
  // textures); false without a current camera.
  std::function<bool()> currentCameraHDR;
};

// Activation flags of SetActive and SetActiveMRT.
constexpr int kActivateNoViewport = 1;
constexpr int kActivateSetupFlag8 = 2;
constexpr int kActivateDontLoadColor = 4;
constexpr int kActivateDontLoadDepth = 8;  // also resolves colour targets that stay active
constexpr int kActivateSetupFlag16 = 16;
RenderTextureCameraHooks& GetRenderTextureCameraHooks();

// Render-texture formats with meaning of their own.
constexpr int kRTFormatARGB32 = 0;
constexpr int kRTFormatDepthTexture = 1;
constexpr int kRTFormatShadowMapTexture = 3;
constexpr int kRTFormatDefault = 7;
constexpr int kRTFormatDefaultHDR = 9;
constexpr int kRTFormatLast = 21;

class RenderTexture : public Texture
{
public:
  static constexpr int kClassID = 84;

  RenderTexture(MemLabelIdentifier label, int mode);
  ~RenderTexture() override;
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS

  void CleanupBeforeDestroy() override;
  void AwakeAfterLoad(int mode) override;
  unsigned GetRuntimeMemorySize() const;
  unsigned GetMemoryUsage() const override { return GetRuntimeMemorySize(); }
  int GetDimension() const override { return m_Dimension; }
  bool ExtractImage(ImageRef&, int = 0) const override { return false; }
  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  void ApplySettings() override;
  void UnloadFromGfxDevice(bool) override {}
  void UploadToGfxDevice() override {}

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetAntiAliasing() const { return m_AntiAliasing; }
  int GetVolumeDepth() const { return m_VolumeDepth; }
  int GetColorFormat() const { return m_ColorFormat; }
  int GetDepthFormat() const { return m_DepthFormat; }
  bool GetMipMap() const { return m_MipMap; }
  bool GetGenerateMips() const { return m_GenerateMips; }
  bool GetSRGBReadWrite() const { return m_SRGB; }
  bool GetCreatedFromScript() const { return m_CreatedFromScript; }
  bool GetResolvableDepth() const { return m_ResolvableDepth; }
  TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
  int GetMemorySize() const { return m_MemorySize; }
  bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }

  void SetWidth(int width);
  void SetHeight(int height);
  void SetDimension(int dimension);
  void SetAntiAliasing(int samples);
  void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }
  void SetMipMap(bool mipMap);
  void SetGenerateMips(bool generate);
  void SetSRGBReadWrite(bool sRGB);
  void SetDepthFormat(int format);
  void SetColorFormat(int format);
  void SetCreatedFromScript(bool fromScript) { m_CreatedFromScript = fromScript; }
  void SetResolvableDepth(bool resolvable) { m_ResolvableDepth = resolvable; }

  // Creates the device surfaces; true when created (now or before).
  bool Create();
  // Back to not created; setters work again, the next use re-creates.
  void Release();
  void DestroySurfaces();
  void DiscardContents();
  void DiscardContents(bool color, bool depth);
  // On a null texture works on the back buffer's surfaces.
  static void DiscardSurfaces(RenderTexture* texture, bool color, bool depth);
  void MarkRestoreExpected();
  // Copies (x, y, width, height) of the current target into this texture.
  void GrabPixels(int x, int y, int width, int height);
  void SetVerticalTexelSizeSign(bool positive);

  // The device surfaces; null while the texture is not created.
  RenderSurfaceHandle GetColorSurface() { return m_ColorSurface; }
  RenderSurfaceHandle GetResolveSurface() { return m_ResolveSurface; }
  RenderSurfaceHandle GetDepthSurface() { return m_DepthSurface; }

  static RenderTexture* GetActive();
  // Makes `texture` (null: the back buffer) the single current target,
  // creating it when needed; one that cannot be created counts as null.
  // face: cube face, -1 none. False for a volume texture (nothing changes).
  static bool SetActive(RenderTexture* texture, int mipLevel, int face, int flags);
  static bool SetActiveMRT(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                           RenderTexture** textures, int mipLevel, int face, int flags);
  // Hands `setup` to the device: resolves the multisampled targets that stop
  // being targets, records the active textures, sets viewport and flip.
  // False for a volume first texture (nothing changes).
  static bool ApplySurfaceSetup(const RenderTargetSetup& setup, RenderTexture** textures, int flags);
  // A mip request limited to the chain of the setup's first colour surface
  // (0 on the back buffer).
  static int ClampMipLevel(const RenderTargetSetup& setup, int mipLevel);
  // `texture` when it exists or could be created now; else null.
  static RenderTexture* EnsureCreatedForActivation(RenderTexture* texture);
  // Resolves the multisampled colour surface into the resolve surface.
  void ResolveAntiAliasedSurface();
  // Returns to the back buffer and releases every render texture; each is
  // re-created on its next use.
  static void ReleaseAll();
  static bool IsEnabled();
  static const std::vector<RenderTexture*>& GetList();
  static unsigned EstimateMemorySize(int width, int height, int volumeDepth, int colorFormat, int depthFormat,
                                     int dimension, bool mipMapped);
  static int GetBytesPerPixel(int colorFormat);

  static void RegisterClass();
  // A reload after a lost context releases every render texture.
  static void InitializeClass();
  static void CleanupClass();

private:
  void UpdateTexelSize(bool mipMapped);
  // Logs `what` with this texture's instance ID when created; true then.
  bool RefuseWhenCreated(const char* what) const;
  bool CheckSizeAndCaps(bool& depthOnly);
  void Link();
  void Unlink();

  int m_Width = 256;          // pixels
  int m_Height = 256;         // pixels
  int m_AntiAliasing = 1;     // samples per pixel: 1, 2, 4 or 8
  int m_VolumeDepth = 1;      // slices
  int m_ColorFormat = 0;      // render-texture format 0..21
  int m_DepthFormat = 2;      // 0 none, 1 16-bit, 2 24-bit
  int m_Dimension = kTexDim2D;
  bool m_MipMap = false;
  bool m_GenerateMips = true;
  bool m_SRGB = false;
  bool m_CreatedFromScript = false;
  bool m_ResolvableDepth = false;
  TextureID m_SecondaryTexID = 0;
  RenderSurfaceHandle m_ColorSurface = nullptr;
  RenderSurfaceHandle m_ResolveSurface = nullptr;
  RenderSurfaceHandle m_DepthSurface = nullptr;
  int m_MemorySize = 0;       // bytes counted in the device's total
  bool m_Linked = false;
  bool m_SecondaryTexIDUsed = false;
};
