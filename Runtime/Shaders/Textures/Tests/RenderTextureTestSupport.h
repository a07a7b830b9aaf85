/*
 * Lets render-texture code run without a GPU. The device overrides append their arguments to
 * public lists that the tests read, and SetRenderTargets also replaces the current setup, from
 * which the active-surface queries are answered, so the code under test sees the targets it last
 * set. The device is a member of the fixture, and GoogleTest builds a new fixture for each test,
 * so the lists start empty.
 */
#pragma once
// Fixture of the render-texture tests: a recording device that makes plain
// surfaces, records every creation, target setup, resolve, viewport, grab,
// discard and surface hint, and a capability table the test sets (restored
// afterwards).
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"

// Arguments of one creation call. For a depth surface, color is false, depth is 1 and format holds
// the depth format, so the two kinds of format must not be compared.
struct RecordedSurface
{
  TextureID id;
  int width, height, samples, depth, dimension, format;
  uint32_t flags;
  bool color;
};

class RenderTargetDevice : public RecordingTextureDevice
{
public:
  RenderTargetDevice();
  ~RenderTargetDevice() override;
  RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                               int dimension, int format, uint32_t flags) override;
  RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int dimension,
                                               int depthFormat, uint32_t flags) override;
  void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
  void SetRenderTargets(const RenderTargetSetup& setup) override;
  void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
  RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override { return current.color[index]; }
  int GetActiveRenderTargetCount() const override { return current.colorCount; }
  void SetViewport(const RectInt& rect) override { viewports.push_back(rect); }
  void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                             int height) override;
  void DiscardContents(RenderSurfaceHandle& surface) override { discarded.push_back(surface); }
  void SurfaceHint(RenderSurfaceHandle surface) override { hinted.push_back(surface); }
  // The two defaults differ, so a stored format shows which one was used.
  int GetDefaultRenderTextureFormat() override { return 0; }
  int GetDefaultHDRRenderTextureFormat() override { return 2; }

  std::vector<RecordedSurface> created;
  int destroyed = 0;
  std::vector<RenderTargetSetup> setups;
  // The last setup given to SetRenderTargets; setups keeps the whole history.
  RenderTargetSetup current;
  std::vector<RenderSurfaceHandle> resolvedSources;
  std::vector<RectInt> viewports;
  std::vector<RectInt> grabs;
  std::vector<RenderSurfaceHandle> grabTargets;
  std::vector<RenderSurfaceHandle> discarded;
  std::vector<RenderSurfaceHandle> hinted;
  // When set, CreateRenderDepthSurface returns null, which makes a creation fail partway.
  bool failDepth = false;

private:
  // Held by pointer so that handles stay valid while the vector grows.
  std::vector<std::unique_ptr<RenderSurfaceBase>> m_Surfaces;
  RenderSurfaceBase m_BackColor, m_BackDepth;
};

// Capabilities of a capable device; each test changes what it needs.
class RenderTextureTest : public TextureTest
{
protected:
  void SetUp() override;
  void TearDown() override;
  // A render texture ready to create.
  RenderTexture& NewRenderTexture(int width, int height);

  RenderTargetDevice rtDevice;
  // Refers to the shared record, not a copy, so a change takes effect at once and lasts until
  // TearDown.
  GpuCaps& caps = GetGpuCaps();

private:
  std::vector<uint8_t> m_SavedCaps;
};
