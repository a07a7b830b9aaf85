#include "Runtime/Lighting/GI/GIAlbedoRendering.h"

#include <atomic>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/GI/GIAlbedoImage.h"

namespace
{
constexpr int kNullDeviceRenderer = 4;

std::atomic<GIMetaPassRenderer> gPassRenderer{nullptr};

bool RenderPass(GIMetaPassKind kind, int width, int height, const std::vector<GIMetaObject>& objects, uint8_t* out,
                int downsampleCount, int dilatePasses, int flags, bool postProcess, const ChartIndexMap* charts)
{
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
} // namespace

void SetGIMetaPassRenderer(GIMetaPassRenderer renderer) { gPassRenderer.store(renderer); }

bool RenderGIAlbedo(int width, int height, const std::vector<GIMetaObject>& objects, uint8_t* out,
                    int downsampleCount, int dilatePasses, int flags, bool postProcess, const ChartIndexMap* charts)
{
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
