/*
 * Implements the graphics device over one GL API layer, m_Api, and shadows GL state so that
 * unchanged state is not sent again. State objects are interned by content, so comparing two
 * pointers tells whether anything differs. Targets, matrices and constant buffers are gathered
 * first and sent by BeforeDrawCall just before a draw. Each context key has an entry with its own
 * framebuffer cache and optional vertex array, and ReinitBackBuffer must have selected one before
 * targets are touched. Code that changes GL behind the shadow copy must reset the matching record,
 * or a later call that is still needed gets skipped.
 */
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/HostSurfacesGLES.h"
#include "Runtime/GfxDevice/GLES/TextureUploadGLES.h"
#include "Runtime/GfxDevice/GLES/BlitProgramGLES.h"
#include "Runtime/GfxDevice/GLES/TransformFeedbackSkinningGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GLES/DiagnosticsGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/HostGLES.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"
#include "Runtime/GfxDevice/GLES/VertexInputGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/HostPresent.h"
#include "Runtime/GfxDevice/ResourceReload.h"

namespace {

constexpr int kBuiltinMatrixView = 0;
constexpr int kBuiltinMatrixViewProjection = 2;
// One past the four built-in sampler indexes 0 to 3. BindTextureToUnit turns it into GL sampler 0,
// which leaves the texture's own sampling parameters in force.
constexpr int kSamplerNone = 4;
constexpr int kDimension2D = 2;
constexpr int kDimension3D = 3;
constexpr int kDimensionCube = 4;
constexpr int kColorSpaceSRGB = 1;
constexpr int kBarrierTextureFetch = 3;
constexpr int kFilterBilinear = 1, kFilterTrilinear = 2;
constexpr int kLabelKindBuffer = 0, kLabelKindProgram = 2, kLabelKindTexture = 8, kLabelKindRenderbuffer = 9;
constexpr int kRTFormatARGBHalf = 2;

// Turns a state descriptor into a map key by copying its bytes. All twelve bytes take part in the
// comparison, so a descriptor type with padding could give two keys for equal states. The assert
// stops the build when a descriptor changes size.
template <typename T>
std::array<uint8_t, 12> DescriptorKey(const T& descriptor)
{
  static_assert(sizeof(T) == 12);
  std::array<uint8_t, 12> key;
  std::memcpy(key.data(), &descriptor, sizeof(T));
  return key;
}

// Source times ONE plus destination times ZERO is just the source, so these factors count as
// blending switched off. ApplyBlendState uses this to choose between toggling GL_BLEND and sending
// factors.
bool BlendIsOff(const DeviceBlendStateGLES& gl)
{
  return gl.srcColor == GL_ONE && gl.dstColor == GL_ZERO && gl.srcAlpha == GL_ONE && gl.dstAlpha == GL_ZERO;
}

TextureRecordGLES& GetOrCreateTextureRecord(GfxDevice& device, TextureID texture)
{
  if (TextureRecordGLES* record = FindTextureRecordGLES(texture))
    return *record;
  auto* record = new TextureRecordGLES;
  // The qualified call to the base class matters: this class's own RegisterNativeTexture takes its
  // argument for a GL name and calls this function, so an unqualified call would recurse. The base
  // registry stores the record's address, which FindTextureRecordGLES casts back. The record is
  // freed by DeleteTexture or UnregisterNativeTexture.
  device.GfxDevice::RegisterNativeTexture(texture, reinterpret_cast<intptr_t>(record));
  return *record;
}

}  // namespace

TextureRecordGLES* FindTextureRecordGLES(TextureID texture)
{
  return reinterpret_cast<TextureRecordGLES*>(FindNativeTexture(texture));
}

TextureRecordGLES* FindOrCreateTextureRecordGLES(GfxDevice& device, TextureID texture)
{
  return &GetOrCreateTextureRecord(device, texture);
}

GfxDeviceGLES* CreateGfxDeviceGLES(int level)
{
  // For this one level the host's choice of API can lower the request: values 2 to 5 map to levels
  // 1 to 4, so an API of 3 gives level 2. Any other value leaves the level as it was.
  if (level == kGfxLevelES31Ext)
  {
    const int api = GetGfxHostRenderingAPI();
    if (api >= 2 && api <= 5)
      level = api - 1;
  }
  auto* device = new GfxDeviceGLES;
  if (!device->Init(level))
  {
    delete device;
    return nullptr;
  }
  return device;
}

GfxDeviceGLES::GfxDeviceGLES() = default;

GfxDeviceGLES::~GfxDeviceGLES()
{
  // GL objects are released first, while m_Api and a current context entry still exist. The
  // current-layer pointer is cleared last because the deletions above it go through that layer.
  ReleaseDeviceResources();
  ClearSkinningProgramsGLES(m_Api);
  m_Blit.reset();
  // The loop ends only because DestroyComputeBuffer removes the entry it is given; begin() is read
  // again each time, so no iterator outlives an erase.
  while (!m_ComputeBuffers.empty())
    DestroyComputeBuffer(m_ComputeBuffers.begin()->first);
  m_ConstantBuffers.Clear();
  ReleaseDynamicVBO();
  BufferPoolGLES::Destroy();
  m_VertexDeclarations.Clear();
  if (GetGpuCaps().gl.hasSamplerObjects)
    for (GLuint& sampler : m_BuiltinSamplers)
      if (sampler)
        m_Api.DeleteSampler(sampler);
  // The vertex array names are stored nowhere but in the entries, so they are deleted before the
  // entries are cleared. Clearing then destroys the framebuffer caches, which hold a reference to
  // m_Api.
  for (auto& [key, entry] : m_Contexts.entries)
    if (entry->vertexArray)
      m_Api.DeleteVertexArray(entry->vertexArray);
  m_Contexts.entries.clear();
  if (GetCurrentApiLayerGLES() == &m_Api)
    SetCurrentApiLayerGLES(nullptr);
}

// --- Start-up and contexts --------------------------------------------------

bool GfxDeviceGLES::Init(int level)
{
  // The order here is fixed: the host context comes first, then the API layer that loads GL
  // functions, then the first context entry, and then the state objects. ReinitBackBuffer already
  // calls ResetRenderState, which returns early at that point because m_DefaultDepth is still
  // null; the full reset follows once the objects exist.
  GLESHostInitialize(level == kGfxLevelES2 ? 2 : 3);
  m_Renderer = level == kGfxLevelES2 ? kGfxRendererOpenGLES20
               : IsGfxLevelES(level) ? kGfxRendererOpenGLES3x
                                     : kGfxRendererOpenGLCore;
  InitApiLayerGLES(m_Api, level);
  ReinitBackBuffer(kMasterContextKey);
  InsertGLDebugMessage(*m_Api.debugOutput, "OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
  const GpuCapsGL& gl = GetGpuCaps().gl;
  ConsolePrintf("OPENGL LOG: Creating OpenGL%s%d.%d graphics device\n", IsGfxLevelES(level) ? " ES " : " ",
                gl.majorVersion, gl.minorVersion);

  // Depth function 0 means no depth test, and writes are off as well. SetDepthState falls back on
  // this object when the target has no depth buffer.
  GfxDepthState noDepth;
  noDepth.depthWrite = false;
  noDepth.depthFunc = 0;
  m_DefaultDepth = static_cast<const DeviceDepthStateObjGLES*>(CreateDepthState(noDepth));
  // A write mask of 0 blocks all colour channels. SetBlendState uses this object for any request
  // that writes no colour, whatever its blend factors are.
  GfxBlendState noColor;
  noColor.writeMaskAndFlags[0] = 0;
  m_DefaultBlend = static_cast<const DeviceBlendStateObjGLES*>(CreateBlendState(noColor));
  ResetRenderState(true);
  InvalidateState();
  m_SupportsThreadableShaders = true;
  m_UserDepthBias = 0;
  m_UserSlopeDepthBias = 0;
  return true;
}

void GfxDeviceGLES::ReinitBackBuffer(uint64_t contextKey)
{
  ContextTable& table = m_Contexts;
  // Three cases: the master key selects the master entry once there is one; a key that differs
  // from the current one finds or creates its entry; the current key keeps its entry. The first
  // entry made becomes the master under its own key, so if that key was 7, a later call with
  // kMasterContextKey sets currentKey to 7.
  if (contextKey == kMasterContextKey && table.master)
  {
    table.current = table.master;
    table.currentKey = table.masterKey;
  }
  else if (contextKey != table.currentKey || !table.current)
  {
    std::unique_ptr<ContextEntryGLES>& entry = table.entries[contextKey];
    if (!entry)
    {
      // Framebuffer and vertex array objects are not shared between GL contexts, so each entry
      // needs its own.
      entry = std::make_unique<ContextEntryGLES>();
      entry->framebuffers = std::make_unique<FramebufferCacheGLES>(*this, m_Api);
      if (GetGpuCaps().gl.useVertexArrayObjects)
        entry->vertexArray = m_Api.CreateVertexArray();
      if (!table.master)
      {
        table.master = entry.get();
        table.masterKey = contextKey;
      }
    }
    table.current = entry.get();
    table.currentKey = contextKey;
  }
  m_Api.state.contextVertexArray = table.current->vertexArray;
  m_Api.ResetState();
  // False because m_Api.ResetState has just run; this call brings the device's own records in line
  // with it.
  ResetRenderState(false);
  table.current->framebuffers->ResetBackBuffer(m_BackBufferColor, m_BackBufferDepth, 0);
}

RenderSurfaceHandle GfxDeviceGLES::GetBackBufferColorSurface()
{
  // Surfaces supplied by the host take precedence over the device's own back buffer.
  const HostRenderTargetsGLES& host = GetHostRenderTargetsGLES();
  return host.backColor != nullptr ? host.backColor : m_BackBufferColor;
}

RenderSurfaceHandle GfxDeviceGLES::GetBackBufferDepthSurface()
{
  const HostRenderTargetsGLES& host = GetHostRenderTargetsGLES();
  // The test is on the host's colour surface here too, so both getters switch together. A host
  // that gives colour but no depth yields null, not the device's own depth surface, which keeps
  // the pair from being mixed.
  return host.backColor != nullptr ? host.backDepth : m_BackBufferDepth;
}

void GfxDeviceGLES::DescribeBackBuffer(int width, int height)
{
  // Works on copies: the new size goes into the descriptions given to the framebuffer cache, and
  // the back buffer surfaces are not written here. The remembered viewport and scissor are set to
  // the full area as well.
  RenderSurfaceBase color = *m_BackBufferColor;
  RenderSurfaceBase depth = *m_BackBufferDepth;
  color.width = depth.width = width;
  color.height = depth.height = height;
  FramebufferCacheGLES& framebuffers = GetFramebufferCache();
  framebuffers.SetBackBufferSurfaces(color, depth, 0);
  framebuffers.SelectSetup(FramebufferCacheGLES::kBackBufferSetup, false);
  m_Viewport = m_Scissor = RectInt{0, 0, width, height};
}

void GfxDeviceGLES::ResetTextureUnits()
{
  // With the in-use count at 0, the next bind of a unit at or above the count goes to GL whatever
  // name was recorded, and an active unit of -1 matches no real unit, so the active unit is sent
  // again too.
  for (TextureUnit& unit : m_TextureUnits)
    unit = TextureUnit{};
  m_TextureUnitsInUse = 0;
  m_ActiveUnit = -1;
}

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
  // Recorded even when the caps below rule out the GL switch, so the request is not lost.
  m_SRGBWrite = enable;
  // A context that renders in gamma space keeps its framebuffers as they are.
  const GpuCaps& caps = GetGpuCaps();
  if (!caps.hasSRGBReadWrite || !caps.gl.hasFramebufferSRGBEnable)
    return;
  if (enable)
    m_Api.Enable(kGLCapFramebufferSRGB);
  else
    m_Api.Disable(kGLCapFramebufferSRGB);
}

void GfxDeviceGLES::ResetRenderState(bool resetGL)
{
  ResetTextureUnits();
  m_Program = nullptr;
  m_ProgramParams = nullptr;
  // Unless a caller passes -1 itself, the next SetStencilState sees a different reference and
  // sends its state even when it asks for the same object.
  m_StencilRef = -1;
  m_OddNegativeScale = false;
  m_SRGBWrite = false;
  if (resetGL)
    m_Api.ResetState();
  if (!m_DefaultDepth)
    return;  // before start-up made the state objects
  // These objects describe what ResetState left in GL, so the next set
  // issues only the differences.
  m_Depth = m_DefaultDepth;
  m_Blend = static_cast<const DeviceBlendStateObjGLES*>(CreateBlendState(GfxBlendState{}));
  m_Stencil = static_cast<const DeviceStencilStateObjGLES*>(CreateStencilState(GfxStencilState{}));
  m_Raster = m_RasterApplied = static_cast<const DeviceRasterStateObjGLES*>(CreateRasterState(GfxRasterState{}));
  m_ScissorEnabled = false;
}

void GfxDeviceGLES::InvalidateState()
{
  // Used when GL may have been changed by other code. ResetRenderState also clears
  // m_OddNegativeScale but not m_UserBackfaceMode, so the winding is computed and sent again right
  // after it. The framebuffer cache is told to forget its viewport and scissor so that they are
  // sent again as well.
  GfxDevice::InvalidateState();
  // Bit 1 stands for world, 2 for view and 4 for projection; 7 marks all three. m_WorldViewDirty
  // uses the first two bits in the same way, hence 3.
  m_MatrixDirty = 7;
  m_WorldViewDirty = 3;
  ResetRenderState(true);
  ApplyFrontFace();
  GetFramebufferCache().ForgetViewportAndScissor();
}

// Targets are otherwise applied no earlier than the next draw, so they are bound here to let
// outside code find the selected framebuffer.
void GfxDeviceGLES::BeforePluginCall() { GetFramebufferCache().ApplyTargets(); }

bool GfxDeviceGLES::HandleInvalidState()
{
  // The host reports its context as always usable and never lost.
  InvalidateState();
  return true;
}

void GfxDeviceGLES::ReloadAfterContextLoss()
{
  // Cached GL names are dropped before anything is created again, because names from the lost
  // context mean nothing in the new one. The dynamic vertex buffer is released and fetched again
  // for the same reason.
  ClearSkinningProgramsGLES(m_Api);
  BufferPoolGLES::Get().ForgetAll();
  ReleaseDynamicVBO();
  GetDynamicVBO();
  for (auto& [key, entry] : m_Contexts.entries)
  {
    entry->framebuffers->ForgetFramebuffers();
    if (entry->vertexArray)
      m_Api.BindVertexArray(entry->vertexArray);
  }
  // The reset below needs a current entry: the master one is selected again.
  m_Contexts.current = m_Contexts.master;
  m_Contexts.currentKey = m_Contexts.masterKey;
  ReloadResources(kReloadAll);
  // Comes last so that whatever the reload bound or changed is dropped from the device's records.
  InvalidateState();
}

void GfxDeviceGLES::FinishRendering() { GLES_CALL(m_Api, glFinish)(); }
void GfxDeviceGLES::AcquireThreadContext() { GLESHostAcquireContext(); }
void GfxDeviceGLES::ReleaseThreadContext() { GLESHostReleaseContext(); }

// --- Render state -----------------------------------------------------------

void GfxDeviceGLES::Clear(uint32_t flags, const float color[4], float depth, int stencil)
{
  GetFramebufferCache().Clear(flags, color, stencil, depth);
}

void GfxDeviceGLES::BlendBarrier()
{
  // Coherent hardware orders overlapping advanced blends itself. Without that, a barrier is needed
  // between draws that overlap, and without advanced blending there is nothing to order.
  const GpuCaps& caps = GetGpuCaps();
  if (caps.hasBlendAdvanced && !caps.hasBlendAdvancedCoherent)
    GLES_CALL(m_Api, glBlendBarrierKHR)();
}

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
  // Equal descriptors give the same object, which is what lets ApplyBlendState compare pointers.
  // The map owns the object, so callers must not delete it. The translation to GL values happens
  // once, on first use; the stencil and raster versions follow the same pattern.
  auto& slot = m_BlendStates[DescriptorKey(state)];
  if (!slot)
  {
    slot = std::make_unique<DeviceBlendStateObjGLES>();
    slot->sourceState = state;
    slot->gl = MakeBlendStateGLES(state);
  }
  return slot.get();
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(GfxDepthState state)
{
  // Packs both fields into one number: write on with function 4 gives 1 | 4 << 8 = 1025.
  const uint32_t key = uint32_t(state.depthWrite) | (uint32_t(state.depthFunc) << 8);
  auto& slot = m_DepthStates[key];
  if (!slot)
  {
    slot = std::make_unique<DeviceDepthStateObjGLES>();
    slot->sourceState = state;
    // 0 marks the depth test as disabled. It cannot clash with a real comparison, since the GL
    // compare enums start at 0x0200.
    slot->compare = state.depthFunc == 0 ? 0 : GetCompareFunctionGLES(state.depthFunc);
  }
  return slot.get();
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
  auto& slot = m_StencilStates[DescriptorKey(state)];
  if (!slot)
  {
    slot = std::make_unique<DeviceStencilStateObjGLES>();
    slot->sourceState = state;
    slot->gl = MakeStencilStateGLES(state);
  }
  return slot.get();
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
  auto& slot = m_RasterStates[DescriptorKey(state)];
  if (!slot)
  {
    slot = std::make_unique<DeviceRasterStateObjGLES>();
    slot->sourceState = state;
  }
  return slot.get();
}

RenderSurfaceBase* GfxDeviceGLES::CurrentColor0() const
{
  // With no colour targets this gives null, which SetBlendState hands to HasNoBuffer.
  const RenderTargetSetup& setup = m_Contexts.current->framebuffers->GetCurrentSetup();
  return setup.colorCount > 0 ? setup.color[0] : nullptr;
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
  const auto* requested = static_cast<const DeviceBlendStateObjGLES*>(state);
  const DeviceBlendStateObjGLES* effective = requested;
  // Without a colour buffer the request keeps its factors but loses its write mask. With a buffer
  // and a mask that is already 0, the shared no-colour object stands in, so requests that differ
  // only in unused blend factors cause no GL calls.
  if (HasNoBuffer(CurrentColor0()))
  {
    GfxBlendState masked = requested->sourceState;
    masked.writeMaskAndFlags[0] = 0;
    effective = static_cast<const DeviceBlendStateObjGLES*>(CreateBlendState(masked));
  }
  else if (requested->sourceState.writeMaskAndFlags[0] == 0)
  {
    effective = m_DefaultBlend;
  }
  ApplyBlendState(effective);
}

void GfxDeviceGLES::ApplyBlendState(const DeviceBlendStateObjGLES* next)
{
  const DeviceBlendStateObjGLES* current = m_Blend;
  // Compares pointers, which is enough because CreateBlendState interns its objects. m_Blend must
  // match what GL holds, since every step below sends just the difference between the two.
  if (next == current)
    return;
  m_Blend = next;
  const DeviceBlendStateGLES& to = next->gl;
  const DeviceBlendStateGLES& from = current->gl;
  const uint8_t mask = to.descriptor[0];
  // Bit 8 is red, 4 green, 2 blue and 1 alpha, so a mask of 14 writes colour and leaves alpha
  // alone.
  if (mask != from.descriptor[0])
    GLES_CALL(m_Api, glColorMask)((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
  // Factors and equations are not sent while blending is off, so GL may still hold older ones.
  // That is why the change from off to on below sends the factors without comparing them and goes
  // on to the equation.
  if (BlendIsOff(to))
  {
    if (!BlendIsOff(from))
      m_Api.Disable(kGLCapBlend);
    return;
  }
  const bool factorsDiffer = to.srcColor != from.srcColor || to.dstColor != from.dstColor ||
                             to.srcAlpha != from.srcAlpha || to.dstAlpha != from.dstAlpha;
  if (BlendIsOff(from))
  {
    m_Api.Enable(kGLCapBlend);
    GLES_CALL(m_Api, glBlendFuncSeparate)(to.srcColor, to.dstColor, to.srcAlpha, to.dstAlpha);
  }
  else
  {
    if (factorsDiffer)
      GLES_CALL(m_Api, glBlendFuncSeparate)(to.srcColor, to.dstColor, to.srcAlpha, to.dstAlpha);
    if (to.colorOperation == from.colorOperation && to.alphaOperation == from.alphaOperation)
      return;
  }
  const GpuCaps& caps = GetGpuCaps();
  // Advanced equations cover colour and alpha together and are accepted by glBlendEquation but not
  // by the separate form, so colorOperation alone is passed.
  if (to.flags & kBlendFlagAdvanced)
  {
    if (caps.hasBlendAdvanced)
      GLES_CALL(m_Api, glBlendEquation)(to.colorOperation);
    return;
  }
  if ((to.flags & kBlendFlagMinMax) && !caps.hasBlendMinMax)
    return;
  GLES_CALL(m_Api, glBlendEquationSeparate)(to.colorOperation, to.alphaOperation);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
  // A target without a depth buffer gets the object that neither tests nor writes, whatever the
  // pass asked for.
  const RenderTargetSetup& setup = GetFramebufferCache().GetCurrentSetup();
  ApplyDepthState(HasNoBuffer(setup.depth) ? m_DefaultDepth : static_cast<const DeviceDepthStateObjGLES*>(state));
}

void GfxDeviceGLES::ApplyDepthState(const DeviceDepthStateObjGLES* next)
{
  const DeviceDepthStateObjGLES* current = m_Depth;
  if (next == current)
    return;
  m_Depth = next;
  // compare is 0 when the test is off. Going from 0 to a function enables the test and sets the
  // function, going from one function to another sends glDepthFunc alone, and going to 0 disables
  // the test and leaves the old function in GL.
  if (next->compare != current->compare)
  {
    if (next->compare != 0)
    {
      if (current->compare == 0)
        m_Api.Enable(kGLCapDepthTest);
      GLES_CALL(m_Api, glDepthFunc)(next->compare);
    }
    else
    {
      m_Api.Disable(kGLCapDepthTest);
    }
  }
  if (next->sourceState.depthWrite != current->sourceState.depthWrite)
    GLES_CALL(m_Api, glDepthMask)(next->sourceState.depthWrite ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
  // m_Raster keeps what the pass asked for, while m_RasterApplied holds the result after the user
  // bias and the forced cull mode. Keeping them apart lets SetForceCullMode start again from the
  // request when the override changes or ends.
  m_Raster = static_cast<const DeviceRasterStateObjGLES*>(state);
  GfxRasterState effective = m_Raster->sourceState;
  if (m_UserDepthBias != 0 || m_UserSlopeDepthBias != 0)
  {
    // The sum is formed in floating point and cut toward zero, so 3.5 becomes 3.
    effective.depthBias = int32_t(float(effective.depthBias) + m_UserDepthBias);
    effective.slopeScaledDepthBias += m_UserSlopeDepthBias;
  }
  // -1 means that no cull mode is forced; any other value replaces the one from the pass.
  if (m_ForceCullMode != -1)
    effective.cullMode = m_ForceCullMode;
  ApplyRasterState(static_cast<const DeviceRasterStateObjGLES*>(CreateRasterState(effective)));
}

void GfxDeviceGLES::ApplyRasterState(const DeviceRasterStateObjGLES* next)
{
  const DeviceRasterStateObjGLES* current = m_RasterApplied;
  if (next == current)
    return;
  m_RasterApplied = next;
  const GfxRasterState& to = next->sourceState;
  const GfxRasterState& from = current->sourceState;
  if (to.cullMode != from.cullMode)
    m_Api.SetCullMode(to.cullMode);
  if (to.depthBias != from.depthBias || to.slopeScaledDepthBias != from.slopeScaledDepthBias)
  {
    // glPolygonOffset takes the slope factor first and the constant units second. The offset is
    // enabled when either is non-zero, so the case where both return to 0 has to switch it off.
    GLES_CALL(m_Api, glPolygonOffset)(to.slopeScaledDepthBias, float(to.depthBias));
    if (to.depthBias != 0 || to.slopeScaledDepthBias != 0)
      m_Api.Enable(kGLCapPolygonOffsetFill);
    else
      m_Api.Disable(kGLCapPolygonOffsetFill);
  }
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
  const auto* next = static_cast<const DeviceStencilStateObjGLES*>(state);
  // The reference value is not part of the interned object, so it has to be compared separately:
  // the same state with a new reference must still reach GL.
  if (next == m_Stencil && stencilRef == m_StencilRef)
    return;
  m_Stencil = next;
  m_StencilRef = stencilRef;
  m_Api.SetStencilState(&next->gl, stencilRef);
}

void GfxDeviceGLES::ApplyFrontFace()
{
  // The two flags cancel out. With neither or both set the front face is clockwise, and with
  // exactly one set it is counter-clockwise.
  GLES_CALL(m_Api, glFrontFace)(m_OddNegativeScale == m_UserBackfaceMode ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
  if (enable == m_UserBackfaceMode)
    return;
  m_UserBackfaceMode = enable;
  ApplyFrontFace();
}

void GfxDeviceGLES::SetOddNegativeScale(bool odd)
{
  if (odd == m_OddNegativeScale)
    return;
  m_OddNegativeScale = odd;
  ApplyFrontFace();
}

void GfxDeviceGLES::SetForceCullMode(int cullMode)
{
  if (cullMode == m_ForceCullMode)
    return;
  m_ForceCullMode = cullMode;
  // Runs the last requested state through SetRasterState again, so the new override takes effect
  // at once. m_Raster must therefore be set, which ResetRenderState takes care of.
  SetRasterState(m_Raster);
}

void GfxDeviceGLES::ApplyClearStates(bool color, bool depth, bool stencil)
{
  // GL clears obey the colour, depth and stencil write masks, so the mask of each buffer to be
  // cleared is opened first and the rest of its state is kept. The Apply functions are called
  // directly for blend and depth, because SetBlendState and SetDepthState could swap in another
  // object. RestoreStateObjects can put saved objects back.
  if (color)
  {
    GfxBlendState writeAll = m_Blend->sourceState;
    writeAll.writeMaskAndFlags[0] = 15;
    ApplyBlendState(static_cast<const DeviceBlendStateObjGLES*>(CreateBlendState(writeAll)));
  }
  if (depth)
  {
    GfxDepthState write = m_Depth->sourceState;
    write.depthWrite = true;
    ApplyDepthState(static_cast<const DeviceDepthStateObjGLES*>(CreateDepthState(write)));
  }
  if (stencil)
  {
    GfxStencilState writeAll = m_Stencil->sourceState;
    writeAll.writeMask = 255;
    SetStencilState(CreateStencilState(writeAll), m_StencilRef);
  }
}

void GfxDeviceGLES::RestoreStateObjects(const StateObjects& states)
{
  // Goes through the Apply functions so that exactly the saved objects return, without the
  // substitutions that SetBlendState and SetDepthState make.
  ApplyBlendState(states.blend);
  ApplyDepthState(states.depth);
  SetStencilState(states.stencil, states.stencilRef);
}

// --- Matrices, viewport, scissor --------------------------------------------

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
  m_World = matrix;
  m_MatrixDirty |= 1;
  m_WorldViewDirty |= 1;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
  // Both the world and view bits are set, because the world matrix is reset to identity below. A
  // caller must therefore set the view before the world matrix, or its world matrix is lost.
  m_MatrixDirty |= 3;
  m_WorldViewDirty |= 3;
  m_BuiltinParamValues.Matrix(kBuiltinMatrixView) = matrix;
  // Built from the projection held at this moment, so a caller that changes both sets the
  // projection first.
  m_BuiltinParamValues.Matrix(kBuiltinMatrixViewProjection) = m_Projection * matrix;
  m_World.SetIdentity();
  m_ProjectionViewDirty = true;
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
  m_Projection = matrix;
  m_BuiltinParamValues.Matrix(kBuiltinMatrixProjection) = matrix;
  m_MatrixDirty |= 4;
  m_ProjectionViewDirty = true;
}

const Matrix4x4f& GfxDeviceGLES::GetViewMatrix() const { return m_BuiltinParamValues.Matrix(kBuiltinMatrixView); }

// Multiplies only when the world or view has changed since the last product, so repeated queries
// cost nothing. BeforeDrawCall calls it before it reads m_WorldView.
void GfxDeviceGLES::UpdateWorldView() const
{
  if (!m_WorldViewDirty)
    return;
  m_WorldView = GetViewMatrix() * m_World;
  m_WorldViewDirty = 0;
}

const Matrix4x4f& GfxDeviceGLES::GetWorldViewMatrix() const
{
  // Only the query's own flag is cleared: the next draw still writes the
  // matrices the world or view change made stale.
  UpdateWorldView();
  return m_WorldView;
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
  m_Viewport = rect;
  GetFramebufferCache().SetViewport(rect);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
  // m_ScissorEnabled mirrors the GL switch, so changing the rectangle while the test is on sends
  // no second enable.
  if (!m_ScissorEnabled)
  {
    m_Api.Enable(kGLCapScissorTest);
    m_ScissorEnabled = true;
  }
  m_Scissor = rect;
  GetFramebufferCache().SetScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
  if (!m_ScissorEnabled)
    return;
  m_Api.Disable(kGLCapScissorTest);
  m_ScissorEnabled = false;
}

// --- Textures ---------------------------------------------------------------

void GfxDeviceGLES::BindTextureToUnit(GLuint name, int dimension, int unit, int samplerIndex)
{
  // Units outside the array are ignored, which also covers a negative unit number.
  if (unit < 0 || unit >= kGLMaxTextureUnits)
    return;
  if (m_ActiveUnit != unit)
  {
    m_Api.SetActiveTextureUnit(unit);
    m_ActiveUnit = unit;
  }
  TextureUnit& record = m_TextureUnits[unit];
  // A sampler object overrides the texture's own parameters, so it is changed whenever the index
  // differs, even if the texture stays the same. Devices without compute shaders skip this block.
  if (samplerIndex != record.sampler && GetGpuCaps().hasComputeShaders)
  {
    GLuint sampler = 0;
    if (samplerIndex >= 0 && samplerIndex < kSamplerNone)
    {
      // The two tables are read by the same index: 0 gives filter 0 and wrap 1, 3 gives filter 1
      // and wrap 0. Each sampler is created on first use and then kept until the device is
      // destroyed.
      static constexpr int kFilters[4] = {0, 1, 0, 1}, kWraps[4] = {1, 1, 0, 0};
      GLuint& builtin = m_BuiltinSamplers[samplerIndex];
      if (!builtin)
        builtin = m_Api.CreateSampler(kFilters[samplerIndex], kWraps[samplerIndex], 1);
      sampler = builtin;
    }
    m_Api.BindSampler(unit, sampler);
    record.sampler = samplerIndex;
  }
  // A unit at or above the count is bound without looking at its record. After a reset, binding
  // unit 2 raises the count to 3, and a second bind of the same name there returns without a GL
  // call. Comparing names is enough, as a GL texture name belongs to one target.
  if (unit >= m_TextureUnitsInUse)
    m_TextureUnitsInUse = unit + 1;
  else if (record.name == name)
    return;
  m_Api.BindTexture(name, dimension);
  record.name = name;
  record.dimension = dimension;
}

void GfxDeviceGLES::SetTextures(ShaderStage, int count, const TextureBinding* bindings)
{
  for (int i = 0; i < count; ++i)
  {
    const TextureRecordGLES* record = FindTextureRecordGLES(bindings[i].textureID);
    // Marks the texture as about to be fetched, so that FlushMemoryBarriers in BeforeDrawCall can
    // take earlier shader writes to it into account.
    if (record)
      MarkPending(record->writeCounter, kBarrierTextureFetch);
    // A texture without a record binds name 0 as 2D, so the unit does not keep showing the texture
    // of an earlier draw.
    BindTextureToUnit(record ? record->name : 0, record ? record->dimension : kDimension2D, bindings[i].textureUnit,
                      kSamplerNone);
  }
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                     bool hasMipMaps, int, float mipBias)
{
  TextureRecordGLES& record = GetOrCreateTextureRecord(*this, texture);
  // Parameters can arrive before any upload, so the GL name is made here if needed. They are set
  // on the texture bound to unit 0, which goes through BindTextureToUnit to keep the unit's record
  // right.
  if (record.name == 0)
  {
    record.name = m_Api.CreateTextureName(dimension);
    record.dimension = dimension;
  }
  BindTextureToUnit(record.name, record.dimension, 0, kSamplerNone);
  // A texture without mipmaps is incomplete under a filter that reads between mip levels and would
  // not sample properly, so it drops to bilinear.
  if (filter == kFilterTrilinear && !hasMipMaps)
    filter = kFilterBilinear;
  m_Api.SetTextureSampling(dimension, filter, wrap, anisoLevel, hasMipMaps, mipBias);
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
  TextureRecordGLES& record = GetOrCreateTextureRecord(*this, texture);
  record.name = GLuint(nativeTexture);
  record.dimension = kDimension2D;
  // The size of an outside texture is not known here. A width of 0 tells BindTextureForUpload that
  // no storage was recorded, so a 2D upload keeps the given name.
  record.uploaded = TextureShapeGLES{};
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
  TextureRecordGLES* record = FindTextureRecordGLES(texture);
  if (!record)
    return;
  // The registry entry goes before the record is freed, so the registry holds no dangling pointer.
  // The GL texture itself stays alive, unlike in DeleteTexture, since its name may belong to
  // whoever registered it.
  GfxDevice::UnregisterNativeTexture(texture);
  delete record;
}

intptr_t GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
  const TextureRecordGLES* record = FindTextureRecordGLES(texture);
  // Gives the GL name, not the record address that the base registry stores; 0 means the texture
  // is not known.
  return record ? intptr_t(record->name) : 0;
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
  TextureRecordGLES* record = FindTextureRecordGLES(texture);
  if (!record)
    return;
  GfxDevice::UnregisterNativeTexture(texture);
  DeleteTextureName(record->name);
  delete record;
}

void GfxDeviceGLES::DeleteTextureName(GLuint& name)
{
  // A new texture may get the same GL name: it must be bound again.
  const int units = std::min(GetGpuCaps().maxTextureUnits, kGLMaxTextureUnits);
  for (int unit = 0; unit < units; ++unit)
    if (m_TextureUnits[unit].name == name)
      m_TextureUnits[unit] = TextureUnit{};
  m_Api.DeleteTexture(name);
}

GLuint GfxDeviceGLES::BindTextureForUpload(TextureID texture, int dimension, const TextureShapeGLES* shape)
{
  TextureRecordGLES& record = GetOrCreateTextureRecord(*this, texture);
  // Storage made by glTexStorage cannot change its size or format, so a different shape needs a
  // new texture name: 256x256 followed by 512x512 replaces the name. Without texture storage the
  // image can be redefined under the old name. Width 0 means nothing was uploaded yet.
  const bool storageOfOtherShape = shape && GetGpuCaps().gl.hasTexStorage && record.uploaded.width != 0 &&
                                   !(record.uploaded == *shape);
  // A change of dimension also needs a new name, because GL fixes a texture's target at its first
  // bind.
  if (record.name == 0 || record.dimension != dimension || storageOfOtherShape)
  {
    if (record.name != 0)
      DeleteTextureName(record.name);
    record.name = m_Api.CreateTextureName(dimension);
    record.dimension = dimension;
  }
  // Partial uploads pass no shape, so the record of the whole texture stays as it was.
  if (shape)
    record.uploaded = *shape;
  BindTextureToUnit(record.name, dimension, 0, kSamplerNone);
  return record.name;
}

namespace {
// The fields every whole-texture upload fills.
TextureUploadDescGLES UploadDesc(int dimension, int format, const uint8_t* data, size_t dataSize, int mipCount,
                                 int width, int height, bool sRGB)
{
  TextureUploadDescGLES desc;
  desc.dimension = dimension;
  desc.format = format;
  desc.data = data;
  desc.dataSize = dataSize;
  desc.mipCount = mipCount;
  desc.width = width;
  desc.height = height;
  desc.sRGB = sRGB;
  return desc;
}
}  // namespace

void GfxDeviceGLES::UploadTexture(TextureID texture, const TextureUploadDescGLES& desc)
{
  // The colour space is part of the shape, so uploading the same pixels as sRGB after linear
  // counts as a new shape. Binding comes first because the upload works on the texture bound to
  // unit 0.
  const TextureShapeGLES shape{desc.width, desc.height, desc.depth, desc.format, desc.mipCount, desc.sRGB};
  BindTextureForUpload(texture, desc.dimension, &shape);
  UploadTextureGLES(m_Api, desc);
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width,
                                    int height, int format, int mipCount, uint32_t, int colorSpace)
{
  UploadTexture(texture, UploadDesc(dimension, format, data, dataSize, mipCount, width, height,
                                    colorSpace == kColorSpaceSRGB));
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize,
                                      int width, int format, int mipCount, uint32_t, int colorSpace)
{
  // Cube faces are square, so the width is passed as the height too. faceStride then gives the
  // distance from one face's data to the next.
  TextureUploadDescGLES desc = UploadDesc(kDimensionCube, format, data, dataSize, mipCount, width, width,
                                          colorSpace == kColorSpaceSRGB);
  desc.faceStride = faceDataSize;
  UploadTexture(texture, desc);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                                    int depth, int format, int mipCount, uint32_t)
{
  // There is no colour space argument for volumes, so they are uploaded as linear.
  TextureUploadDescGLES desc = UploadDesc(kDimension3D, format, data, dataSize, mipCount, width, height, false);
  desc.depth = depth;
  UploadTexture(texture, desc);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mip, int x,
                                           int y, int width, int height, int format, int colorSpace)
{
  const GLuint name = BindTextureForUpload(texture, kDimension2D);
  UploadTextureSubImageGLES(m_Api, name, format, data, dataSize, mip, x, y, width, height,
                            colorSpace == kColorSpaceSRGB);
}

// --- GPU skinning -----------------------------------------------------------

GfxSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
  // Null tells the caller that this device cannot skin on the GPU; UpdateSkinPoseBuffer accepts
  // that null and does nothing.
  return GetGpuCaps().hasTransformFeedback ? new TransformFeedbackSkinPoseBuffer : nullptr;
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GfxSkinPoseBuffer* buffer) { delete buffer; }

void GfxDeviceGLES::UpdateSkinPoseBuffer(GfxSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount)
{
  if (buffer && bones && boneCount > 0)
    static_cast<TransformFeedbackSkinPoseBuffer*>(buffer)->Update(bones, boneCount);
}

void GfxDeviceGLES::SkinOnGPU(const GfxSkinSource& source, VertexBuffer* secondSource, GfxSkinPoseBuffer* poses,
                              VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                              bool flush)
{
  SkinJobGLES job;
  job.source = source.vertices;
  job.influences = secondSource;
  // The cast is unchecked, so the pose buffer must be one that CreateGPUSkinPoseBuffer returned.
  job.poses = static_cast<TransformFeedbackSkinPoseBuffer*>(poses);
  job.destination = destination;
  job.vertexCount = vertexCount;
  job.bonesPerVertex = bonesPerVertex;
  job.channelMask = channelMask;
  SkinOnGPUGLES(m_Api, job, flush);
  // The texture transport binds unit 0 behind the device's back.
  if (flush)
    m_TextureUnits[0] = TextureUnit{};
}

// --- Programs ---------------------------------------------------------------

GpuProgram* GfxDeviceGLES::BuildGpuProgram(int kind, const char* text, CreateGpuProgramOutput& output)
{
  if (kind != kGpuProgramGLSL)
    return nullptr;
  return new GlslGpuProgramGLES(*this, text, output);
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
  // The program of the pass applied last can go with its shader between two
  // draws (unused assets unloaded after a scene change): the device then
  // holds none until the next pass sets its own.
  if (program && program == m_Program)
  {
    // The three are cleared together. m_MatrixSlots points into the program's parameters, and
    // BeforeDrawCall writes matrices only while both the program and the slots are set.
    m_Program = nullptr;
    m_ProgramParams = nullptr;
    m_MatrixSlots = nullptr;
  }
  GfxDevice::DestroyGpuProgram(program);
}

void GfxDeviceGLES::ActivateProgram(const GlslGpuProgramGLES& program)
{
  if (m_Api.state.program != program.GetGLName())
  {
    m_Api.UseProgram(program.GetGLName(), program.UsesPatches());
    if (program.UsesPatches())
      m_Api.SetPatchVertices(program.GetPatchVertices());
  }
  // Set even when the program was already in use. GL keeps uniform values per program, and another
  // parameter set may place its matrices elsewhere, so the next draw has to write them again.
  m_MatrixDirty |= 7;
}

void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                         const GpuProgramParameters* const params[kShaderStageCount],
                                         const uint8_t* const paramsBuffer[kShaderStageCount])
{
  // The vertex entry stands for the whole linked program, and the other stages in the arrays are
  // not read here. IsShaderActive asks that program which stages it has.
  auto* program = dynamic_cast<GlslGpuProgramGLES*>(programs[kShaderStageVertex]);
  if (!program || !params[kShaderStageVertex])
  {
    m_Program = nullptr;
    m_ProgramParams = nullptr;
    return;
  }
  m_Program = program;
  m_ProgramParams = params[kShaderStageVertex];
  program->ApplyProgram(*m_ProgramParams, paramsBuffer[kShaderStageVertex]);
  // Points at the first built-in matrix parameter; WriteBuiltinMatrix indexes from there by slot,
  // so the parameters must lie next to each other.
  m_MatrixSlots = &m_ProgramParams->GetBuiltinMatrixParam(0);
}

bool GfxDeviceGLES::IsShaderActive(ShaderStage stage) const { return m_Program && m_Program->HasStage(stage); }

void GfxDeviceGLES::DestroySubProgram(Quillform::SubProgram* subProgram)
{
  DestroySubProgramThroughServices(subProgram);
}

void GfxDeviceGLES::SetShaderPropertyBlock(const ShaderPropertyBlock& block)
{
  // Over the values of the pass applied last; the next pass sends its own again.
  if (m_Program && m_ProgramParams && !block.IsEmpty())
    const_cast<GlslGpuProgramGLES*>(m_Program)->ApplyPropertyBlock(*m_ProgramParams, block);
}

void GfxDeviceGLES::WriteBuiltinMatrix(int slot, const Matrix4x4f& matrix)
{
  const BuiltinMatrixParam& param = m_MatrixSlots[slot];
  // 0 means a plain uniform, where index is its location and the call writes to the program in
  // use. Other values count buffers from 1, so 1 is buffers[0], and index is then passed on as the
  // position inside that buffer. The written data goes out with Commit at the end of
  // BeforeDrawCall.
  if (param.constantBuffer == 0)
  {
    GLES_CALL(m_Api, glUniformMatrix4fv)(param.index, 1, GL_FALSE, matrix.m_Data);
    return;
  }
  if (!m_ProgramParams)
    return;
  const auto& buffers = m_ProgramParams->GetConstantBuffers();
  const size_t position = size_t(param.constantBuffer - 1);
  if (position >= buffers.size())
    return;
  const int index = m_ConstantBuffers.Find(buffers[position].name, buffers[position].size, -1);
  if (index >= 0)
    m_ConstantBuffers.Write(index, param.index, matrix.m_Data, sizeof(matrix.m_Data));
}

// --- Draws ------------------------------------------------------------------

void GfxDeviceGLES::BeforeDrawCall()
{
  // Runs before every draw made here. Targets are applied first, then random-write targets and
  // barriers, then matrices, and the constant buffers go last.
  GetFramebufferCache().ApplyTargets();
  BindRandomWriteTargets();
  FlushMemoryBarriers();
  const uint32_t dirty = m_MatrixDirty;
  // Clears the world and view bits but leaves the projection bit (4). With 4 alone set, the MVP
  // test with 7 still passes, while the tests with 3 and 1 do not.
  m_MatrixDirty &= ~3u;
  if (m_Program && m_MatrixSlots)
  {
    // An index of -1 means the program does not use that matrix, so its product or inverse is not
    // computed at all.
    auto present = [this](int slot) { return m_MatrixSlots[slot].index != -1; };
    if ((dirty & 3) && (present(kSlotModelView) || present(kSlotTransposeMV) || present(kSlotInvTransMV)))
      UpdateWorldView();
    if ((dirty & 7) && present(kSlotMVP))
    {
      // (P * V) * W: one product per object while the camera stays.
      if (m_ProjectionViewDirty)
      {
        m_ProjectionView = m_Projection * GetViewMatrix();
        m_ProjectionViewDirty = false;
      }
      WriteBuiltinMatrix(kSlotMVP, m_ProjectionView * m_World);
    }
    if ((dirty & 3) && present(kSlotModelView))
      WriteBuiltinMatrix(kSlotModelView, m_WorldView);
    if ((dirty & 3) && present(kSlotTransposeMV))
    {
      // A copy is transposed because m_WorldView must stay as it is for later draws and queries.
      Matrix4x4f transposed = m_WorldView;
      WriteBuiltinMatrix(kSlotTransposeMV, transposed.Transpose());
    }
    if ((dirty & 3) && present(kSlotInvTransMV))
    {
      Matrix4x4f inverse;
      // The transposed inverse keeps normals perpendicular to their surface when the object is
      // scaled unevenly.
      Matrix4x4f::InvertFull(m_WorldView, inverse);
      WriteBuiltinMatrix(kSlotInvTransMV, inverse.Transpose());
    }
    if ((dirty & 1) && present(kSlotObject2World))
      WriteBuiltinMatrix(kSlotObject2World, m_World);
    if ((dirty & 1) && present(kSlotWorld2Object))
    {
      Matrix4x4f inverse;
      Matrix4x4f::InvertFull(m_World, inverse);
      WriteBuiltinMatrix(kSlotWorld2Object, inverse);
    }
  }
  // Must follow the matrix writes: those that went into constant buffers reach GL here, in time
  // for the draw.
  m_ConstantBuffers.Commit();
}

void GfxDeviceGLES::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                const VertexChannelBindings& bindings)
{
  if (!declaration || rangeCount <= 0)
    return;
  // The largest count over the ranges is passed with each vertex binding, so one binding can serve
  // several ranges.
  uint32_t maxVertexCount = 0;
  for (int i = 0; i < rangeCount; ++i)
    maxVertexCount = std::max(maxVertexCount, ranges[i].vertexCount);
  const bool baseVertexDraw = GetGpuCaps().gl.hasBaseVertexDraw;
  // Without base-vertex draws each range's base vertex goes into the
  // attribute offsets, so the attributes are bound again whenever it changes.
  int64_t boundBaseVertex = -1;
  auto bindVertices = [&](uint32_t baseVertex) {
    // With base-vertex draws the offset is 0 for each range, so the attributes are bound once.
    // Without them, ranges with bases 0, 0 and 100 bind for the first and third. The starting
    // value -1 equals no unsigned base, so the first call does bind.
    const uint32_t offset = baseVertexDraw ? 0 : baseVertex;
    if (int64_t(offset) == boundBaseVertex)
      return;
    SetVertexStateGLES(*this, bindings, *declaration, streams, int(offset), streamCount, int(maxVertexCount));
    boundBaseVertex = offset;
  };
  // Binds for the first range before the matrices are sent; the same call in the first turn of the
  // loop then finds nothing to do.
  bindVertices(ranges[0].baseVertex);
  BeforeDrawCall();
  auto* indices = static_cast<IndexBufferGLES*>(indexBuffer);
  for (int i = 0; i < rangeCount; ++i)
  {
    const DrawBuffersRange& range = ranges[i];
    bindVertices(range.baseVertex);
    if (indices)
    {
      m_Api.BindElementArrayBuffer(indices->GetGLName());
      // The base vertex is 0 here when it already went into the attribute offsets, as otherwise it
      // would be added twice.
      m_Api.DrawElements(range.topology, range.firstIndexByte, int(range.indexCount),
                         baseVertexDraw ? int(range.baseVertex) : 0, int(range.instanceCount));
    }
    else
    {
      m_Api.DrawArrays(range.topology, int(range.firstVertex), int(range.vertexCount), int(range.instanceCount));
    }
  }
  m_Stats.CountDrawBuffers(ranges, rangeCount);
  if (indices)
    indices->MarkUsed();
  for (int i = 0; i < streamCount; ++i)
    if (streams[i].buffer)
      static_cast<VertexBufferGLES*>(streams[i].buffer)->MarkUsed();
}

void GfxDeviceGLES::DrawNullGeometry(int topology, int vertexCount, int instanceCount)
{
  // Binds no vertex or index buffers: the vertex shader has to make its positions itself, for
  // example from the vertex number.
  BeforeDrawCall();
  m_Api.DrawArrays(topology, 0, vertexCount, instanceCount);
}

void GfxDeviceGLES::SetStereoTarget(int eye)
{
  const GLenum buffer = eye != 0 ? gldesktop::kBackRight : gldesktop::kBackLeft;
  m_Api.DrawBuffers(1, &buffer);
}

bool GfxDeviceGLES::SetLineSmoothing(bool enable)
{
  // Line smoothing is a switch of desktop GL that ES does not have, so ES reports false and
  // changes nothing.
  if (!GetGpuCaps().isDesktopGL)
    return false;
  if (enable)
    m_Api.Enable(kGLCapLineSmooth);
  else
    m_Api.Disable(kGLCapLineSmooth);
  return true;
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO() { return new GenericDynamicVBO(*this, 1, 0, 0); }

// --- Buffers ----------------------------------------------------------------

IndexBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
  auto* buffer = new IndexBufferGLES;
  // Each buffer made here is linked into the device's own bookkeeping, so it must go through
  // DeleteIndexBuffer, which unlinks it before freeing it. Vertex buffers work the same way.
  LinkIndexBuffer(buffer);
  return buffer;
}

void GfxDeviceGLES::UpdateIndexBuffer(IndexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size,
                                      const void* data, uint32_t)
{
  static_cast<IndexBufferGLES*>(buffer)->Update(usage, mode, size, data);
}

void* GfxDeviceGLES::BeginIndexBufferWrite(IndexBuffer* buffer, size_t offset, size_t size)
{
  return static_cast<IndexBufferGLES*>(buffer)->BeginWrite(offset, size);
}

void GfxDeviceGLES::EndIndexBufferWrite(IndexBuffer* buffer, size_t bytesWritten)
{
  static_cast<IndexBufferGLES*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteIndexBuffer(IndexBuffer* buffer)
{
  if (!buffer)
    return;
  UnlinkIndexBuffer(buffer);
  delete static_cast<IndexBufferGLES*>(buffer);
}

VertexBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
  auto* buffer = new VertexBufferGLES;
  LinkVertexBuffer(buffer);
  return buffer;
}

void GfxDeviceGLES::UpdateVertexBuffer(VertexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size,
                                       const void* data, uint32_t)
{
  static_cast<VertexBufferGLES*>(buffer)->Update(usage, mode, size, data);
}

void* GfxDeviceGLES::BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t size)
{
  return static_cast<VertexBufferGLES*>(buffer)->BeginWrite(offset, size);
}

void GfxDeviceGLES::EndVertexBufferWrite(VertexBuffer* buffer, size_t bytesWritten)
{
  static_cast<VertexBufferGLES*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteVertexBuffer(VertexBuffer* buffer)
{
  if (!buffer)
    return;
  UnlinkVertexBuffer(buffer);
  delete static_cast<VertexBufferGLES*>(buffer);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const ChannelInfo channels[kVertexChannelCount])
{
  // An array parameter arrives as a plain pointer; the cast gives it back its array type of
  // kVertexChannelCount entries, so the caller must pass a full array.
  return m_VertexDeclarations.GetVertexDecl(*reinterpret_cast<const ChannelInfo(*)[kVertexChannelCount]>(channels));
}

// --- Render surfaces --------------------------------------------------------

void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup& setup)
{
  RenderTargetSetup key;
  std::memset(static_cast<void*>(&key), 0, sizeof(key)); // padding too: keys are compared as bytes
  // The fields are copied one at a time so that the zeroed padding stays zero. The load and store
  // actions in the caller's setup are not copied and stay 0 in the key.
  for (int i = 0; i < setup.colorCount && i < kMaxColorRenderTargets; ++i)
    key.color[i] = setup.color[i];
  key.depth = setup.depth;
  key.colorCount = setup.colorCount;
  key.mipLevel = setup.mipLevel;
  key.cubemapFace = setup.cubemapFace;
  // The current setup may carry the frame start's load actions: those bytes
  // do not make it a different target.
  RenderTargetSetup current = GetFramebufferCache().GetCurrentSetup();
  std::memset(current.colorLoadAction, 0, sizeof(current.colorLoadAction));
  std::memset(current.colorStoreAction, 0, sizeof(current.colorStoreAction));
  current.depthLoadAction = current.depthStoreAction = 0;
  // Setting the same targets again is neither counted as a change nor passed on to the framebuffer
  // cache.
  if (std::memcmp(&key, &current, sizeof(key)) == 0)
    return;
  m_Stats.CountRenderTargetChange();
  GetFramebufferCache().SetCurrentSetup(key);
}

void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
  if (!surface)
    return;
  GetFramebufferCache().DestroySurface(surface, true);
  // The handle is passed by reference and cleared, so destroying it a second time does nothing.
  surface = nullptr;
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle& surface)
{
  if (surface)
    GetFramebufferCache().DiscardContents(surface);
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int index) const
{
  const RenderTargetSetup& setup = m_Contexts.current->framebuffers->GetCurrentSetup();
  // An index outside the active colour targets gives null.
  return index >= 0 && index < setup.colorCount ? setup.color[index] : nullptr;
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
  return m_Contexts.current->framebuffers->GetCurrentSetup().depth;
}

int GfxDeviceGLES::GetActiveRenderTargetCount() const
{
  return m_Contexts.current->framebuffers->GetCurrentSetup().colorCount;
}

RenderSurfaceBase* GfxDeviceGLES::AllocRenderSurface(bool isColor)
{
  auto* surface = new RenderSurfaceGLES;
  surface->colorSurface = isColor;
  return surface;
}

void GfxDeviceGLES::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
  *destination = *source;
}

void GfxDeviceGLES::DeallocRenderSurface(RenderSurfaceBase* surface) { delete static_cast<RenderSurfaceGLES*>(surface); }

// --- Frames -----------------------------------------------------------------

void GfxDeviceGLES::BeginFrame()
{
  m_InsideFrame = true;
  GetFramebufferCache().SelectSetup(FramebufferCacheGLES::kBackBufferSetup, true);
}

void GfxDeviceGLES::EndFrame()
{
  FramebufferCacheGLES& framebuffers = GetFramebufferCache();
  if (GetGpuCaps().gl.hasInvalidateFramebuffer)
  {
    // Invalidation acts on the bound framebuffer, so the back buffer is selected and applied
    // first. The colour flags are all false because the picture is still to be shown; depth is
    // dropped, which spares tile-based GPUs from writing it back to memory.
    framebuffers.SelectSetup(FramebufferCacheGLES::kBackBufferSetup, false);
    framebuffers.ApplyTargets();
    const bool noColors[kMaxColorRenderTargets] = {};
    framebuffers.DiscardAttachments(noColors, true);
  }
  framebuffers.SelectSetup(FramebufferCacheGLES::kBackBufferSetup, false);
  // Tells the buffer pool that a frame has ended, after the frame's last work on the framebuffer.
  BufferPoolGLES::Get().AdvanceFrame();
  m_InsideFrame = false;
}

void GfxDeviceGLES::PresentCurrentFrame()
{
  PresentFrameToHost(m_Stats);
  GLESHostPresent();
}

bool GfxDeviceGLES::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
  // Binds the framebuffer of target 0 to target 1 as well, so the pixels are read from where
  // drawing goes even if the two bindings differed.
  m_Api.BindFramebuffer(1, m_Api.GetBoundFramebuffer(0));
  return ReadFramebufferRGBA32GLES(m_Api, x, y, width, height, rgba32);
}

int GfxDeviceGLES::GetDefaultRenderTextureFormat() { return GetGpuCaps().gl.defaultRenderTextureFormat; }

int GfxDeviceGLES::GetDefaultHDRRenderTextureFormat()
{
  // Uses the half-float format when the device can render to it and falls back to the ordinary
  // default otherwise, so the caller gets a format in either case.
  return GetGpuCaps().supportsRenderTextureFormat[kRTFormatARGBHalf] ? kRTFormatARGBHalf
                                                                     : GetDefaultRenderTextureFormat();
}

// --- Debug labels -----------------------------------------------------------

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
  if (const TextureRecordGLES* record = FindTextureRecordGLES(texture))
    SetObjectLabel(m_Api, kLabelKindTexture, record->name, GLsizei(std::strlen(name)), name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name)
{
  if (!GetGpuCaps().gl.hasDebugLabel || !surface || HasNoBuffer(surface))
    return;
  const GLsizei length = GLsizei(std::strlen(name));
  // A surface backed by a texture is labelled through its texture record, and the renderbuffer is
  // tried only when there is none. A surface with neither gets no label.
  if (const TextureRecordGLES* record = surface->textureID ? FindTextureRecordGLES(surface->textureID) : nullptr)
    SetObjectLabel(m_Api, kLabelKindTexture, record->name, length, name);
  else if (const GLuint renderbuffer = static_cast<RenderSurfaceGLES*>(surface)->renderbuffer)
    SetObjectLabel(m_Api, kLabelKindRenderbuffer, renderbuffer, length, name);
}

void GfxDeviceGLES::SetIndexBufferName(IndexBuffer* buffer, const char* name)
{
  // A GL name of 0 means there is no GL buffer to label, so the name is dropped.
  // SetVertexBufferName does the same.
  if (const GLuint gl = static_cast<IndexBufferGLES*>(buffer)->GetGLName())
    SetObjectLabel(m_Api, kLabelKindBuffer, gl, GLsizei(std::strlen(name)), name);
}

void GfxDeviceGLES::SetVertexBufferName(VertexBuffer* buffer, const char* name)
{
  if (const GLuint gl = static_cast<VertexBufferGLES*>(buffer)->GetGLName())
    SetObjectLabel(m_Api, kLabelKindBuffer, gl, GLsizei(std::strlen(name)), name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
  // dynamic_cast gives null for a null program or one of another type, so both are skipped, as is
  // a program without a GL name.
  const auto* glsl = dynamic_cast<GlslGpuProgramGLES*>(program);
  if (glsl && glsl->GetGLName())
    SetObjectLabel(m_Api, kLabelKindProgram, glsl->GetGLName(), GLsizei(std::strlen(name)), name);
}
