/*
 * Drives Metal as a rendering device: setters record state and mark it dirty, and DrawBuffers
 * turns what is pending into encoder calls just before drawing. Pipeline and depth-stencil states
 * are built on demand and cached under the raw bytes of their keys. Shader constants live in a
 * ring: SetShadersThreadable lays out and fills a block, property blocks overwrite single values,
 * and BeforeDrawCall adds the per-object matrices and binds it. StartFrameMetal numbers the
 * frames, and a command buffer's completion handler stores its number as the completed one. The
 * host hooks must supply a device before creation.
 */
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GLES/CapsProbeGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/HostPresent.h"
#include "Runtime/Platform/Device/DeviceInfo.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderServices.h"

namespace {

constexpr int kBuiltinMatrixView = 0;
constexpr int kBuiltinMatrixViewProjection = 2;
constexpr int kDefaultStreamIndex = 5;

// A function-local static, so the hooks exist whenever they are first asked for, even during
// static initialisation.
MetalHostHooks& HostHooks()
{
  static MetalHostHooks hooks;
  return hooks;
}

// Engine enumerations to Metal's.
constexpr uint32_t kBlendFactors[11] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};
// Engine values 1 to 8 map to one less, Metal's never (0) to always (7). Value 0 maps to always as
// well.
constexpr uint32_t kCompareFunctions[9] = {7, 0, 1, 2, 3, 4, 5, 6, 7};
// Topologies 0 and 2 both draw as triangle lists (3). The rest become triangle strip, line, line
// strip and point.
constexpr uint32_t kPrimitiveTypes[6] = {3, 4, 3, 1, 2, 0};
// The first five operations have the same numbers in both enumerations; anything else falls back
// to add (0).
uint32_t BlendOperationMetal(uint8_t op) { return op <= 4 ? op : 0; }

// Returns Metal's vertex format number, or 0 (invalid) for a combination without one. Three floats
// give 27 + 3 = 30, two halves 23 + 2 = 25. Format 2 is four normalised bytes whatever the
// dimension says.
uint32_t VertexFormatMetal(const ChannelInfo& channel)
{
  switch (channel.format)
  {
  case 0: return channel.dimension >= 1 && channel.dimension <= 4 ? 27u + channel.dimension : 0u;
  case 1: return channel.dimension >= 2 && channel.dimension <= 4 ? 23u + channel.dimension : 0u;
  case 2: return 9;
  case 3: return channel.dimension >= 2 && channel.dimension <= 4 ? channel.dimension - 1u : 0u;
  default: return 0;
  }
}

// Makes a map key from an object's memory. Padding is included, so a key type with gaps must be
// cleared before its fields are set, as BuildPipelineKey does.
template <class T>
std::vector<uint8_t> Bytes(const T& value)
{
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
  return std::vector<uint8_t>(p, p + sizeof(T));
}

}  // namespace

void SetMetalHostHooks(const MetalHostHooks& hooks) { HostHooks() = hooks; }

void InitGpuCapsMetal(const mtl::Device& device)
{
  ConsolePrintf("Initializing Metal device caps\n");
  GpuCaps& caps = GetGpuCaps();
  caps.rendererString = device.name;
  caps.vendorString = "Apple";
  caps.versionString = "Metal";
  caps.fixedVersionString = caps.versionString;
  caps.driverVersionString = "Metal";
  caps.shaderLevel = 30;
  // With no implicit channels, AddDefaultVertexStreams appends nothing on this device. Attributes
  // a mesh lacks read m_DefaultStream instead.
  caps.implicitVertexChannels = 0;
  caps.videoMemoryMB = VideoMemoryFromPhysicalMB(GetPhysicalMemoryMB());
  caps.maxAnisoLevel = 16;
  caps.maxTextureUnits = caps.maxTextureImageUnits = caps.maxTextureCoords = 16;
  caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = 4096;
  caps.maxRenderTargets = 4;
  caps.hasAnisoFilter = caps.hasMipLevelBias = caps.hasMipMaxLevel = caps.hasMultiSample = true;
  caps.hasBlendSourceColorFactors = caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = caps.hasBlendMinMax = true;
  caps.hasMipMappedRenderTextures = caps.has3DTexture = true;
  caps.npotSupport = caps.npotRenderTextureSupport = 2;
  caps.hasSRGBReadWrite = true;
  caps.hasPartialTargetClear = false;
  caps.hasRenderToTexture = caps.hasRenderToCubemap = caps.hasStencil = true;
  caps.hasRenderTargetStencil = caps.hasNativeDepthTexture = caps.hasStencilInDepthTexture = true;
  caps.hasNativeShadowMap = true;
  caps.isDesktopGL = caps.isDesktopGL2 = caps.isES2 = caps.hasTransformFeedback = false;
  caps.usesLoadStoreActions = caps.renderLoopFlag = caps.hasTwoSidedStencil = caps.hasHalfFloatVertex = true;
  caps.useDynamicVBOForImmediateMode = caps.usesFixedAttributeSlots = true;
  for (int format : {14, 15, 16, 17, 18, 19, 20, 30, 31, 32, 33, 41, 42, 43, 44, 45, 46, 47})
    caps.supportsTextureFormat[format] = true;
  caps.supportsTextureFormat[9] = false;
  for (int format : {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19})
    caps.supportsRenderTextureFormat[format] = true;
}

GfxDeviceMetal* CreateGfxDeviceMetal()
{
  // A reference to the shared hooks, not a copy: a device that initializeRendering stores there is
  // seen by the test further down.
  const MetalHostHooks& host = HostHooks();
  if (host.initializeRendering)
    host.initializeRendering();
  unsigned width = 0, height = 0;
  if (host.getScreenSize)
    host.getScreenSize(width, height);
  ConsolePrintf("Init: screen size %ux%u\n", width, height);
  // Without a host device creation fails with null, before the caps are touched.
  if (!host.device)
    return nullptr;
  InitGpuCapsMetal(*host.device);
  return new GfxDeviceMetal(host.device);
}

// --- Construction ----------------------------------------------------------------

GfxDeviceMetal::GfxDeviceMetal(mtl::DeviceRef device)
    : m_Device(std::move(device)), m_CompletedFrame(std::make_shared<std::atomic<int>>(0)),
      m_LastCompletedFrame(*m_CompletedFrame)
{
  // The classes are found later by position, not by name: GetPipelineState takes entry 2 for its
  // pipeline descriptor. Inserting or reordering names here breaks those lookups.
  for (const char* name : {"MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
                           "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor",
                           "MTLRenderPassAttachmentDescriptor", "MTLRenderPassColorAttachmentDescriptor",
                           "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
                           "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor",
                           "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor"})
  {
    mtl::DescriptorFactory factory = mtl::ClassNamed(name);
    // A class the runtime does not have still gets an entry, a factory that returns an empty
    // pointer, so the positions of the others hold.
    m_DescriptorClasses.push_back(factory ? factory : [] { return std::shared_ptr<void>(); });
  }
  m_Renderer = kGfxRendererMetal;
  m_DeviceValue = -1;
  m_DeviceMode = 2;
  m_SupportsThreadableShaders = true;
  for (RenderSurfaceMetal* back : {&m_BackColor, &m_BackDepth})
  {
    back->samples = 1;
    back->backBuffer = true;
  }
  m_BackColor.colorSurface = true;
  m_BackBufferColor = &m_BackColor;
  m_BackBufferDepth = &m_BackDepth;
  m_Ring.Reset(*m_Device, m_FrameCounter, m_LastCompletedFrame);
  InvalidateState();
  ResetFrameStats();
  // A depth state from the start: every draw's depth-stencil key needs one.
  m_Depth = CreateDepthState(GfxDepthState{});
  // Sixteen bytes, the stride GetPipelineState gives the default stream's layout. A missing
  // attribute thus reads 1, 1, 1, 1 for every vertex.
  const float ones[4] = {1, 1, 1, 1};
  m_DefaultStream = m_Device->newBuffer(ones, sizeof(ones), 0);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
  // The open pass is ended first, so its encoder is closed before the buffers and textures it may
  // refer to go away.
  EndRenderPass();
  ReleaseDynamicVBO();
  ReleaseDeviceResources();
  // Deleting unlinks the buffer from the list, so each turn finds a new head and the loop ends
  // when the list is empty.
  while (GfxBuffer* buffer = GetFirstVertexBuffer())
    DeleteVertexBuffer(static_cast<VertexBuffer*>(buffer));
  while (GfxBuffer* buffer = GetFirstIndexBuffer())
    DeleteIndexBuffer(static_cast<IndexBuffer*>(buffer));
  for (auto& [id, record] : m_Textures)
    SetNativeTexture(id, 0);
}

// Returns the one object for a description, made on first request and owned by the map. Equal
// bytes give the same pointer, which lets the setters and the pipeline keys compare states by
// address.
template <class Object, class Desc>
Object* GfxDeviceMetal::Intern(std::map<std::vector<uint8_t>, std::unique_ptr<Object>>& map, const Desc& desc)
{
  std::unique_ptr<Object>& slot = map[Bytes(desc)];
  if (!slot)
    slot.reset(new Object{desc});
  return slot.get();
}

DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& s) { return Intern(m_BlendStates, s); }
DeviceDepthState* GfxDeviceMetal::CreateDepthState(GfxDepthState s) { return Intern(m_DepthStates, s); }
DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& s) { return Intern(m_StencilStates, s); }
DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& s) { return Intern(m_RasterStates, s); }

// Forgets what the encoder was told, because a new Metal encoder starts without pipeline, buffers
// or textures. Everything is then sent again by the next draw. The offsets become -1, which no
// real offset equals, so even a null stream at offset 0 is set again.
void GfxDeviceMetal::InvalidateState()
{
  m_RasterDirty = m_DepthStencilDirty = m_TexturesDirty = true;
  std::fill(std::begin(m_BoundStreams), std::end(m_BoundStreams), nullptr);
  std::fill(std::begin(m_BoundOffsets), std::end(m_BoundOffsets), -1);
  m_LastPipeline = nullptr;
  m_AppliedStencilRef = -1;
}

void GfxDeviceMetal::SetInvertProjectionMatrix(bool invert)
{
  if (invert == m_InvertProjectionMatrix)
    return;
  GfxDevice::SetInvertProjectionMatrix(invert);
  m_MatrixDirty |= 4;
  // The flag takes part in the front-face winding and in the depth-stencil key, so both must be
  // sent again.
  m_RasterDirty = m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
  if (state != m_Raster)
  {
    m_Raster = state;
    m_RasterDirty = true;
  }
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
  // Null is ignored and the previous state stays. GetDepthStencilState reads m_Depth without a
  // test and depends on this.
  if (state && state != m_Depth)
  {
    m_Depth = state;
    m_DepthStencilDirty = true;
  }
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
  // Null is a valid state here and means no stencil test. The reference value is not part of the
  // cached state object, but shares its dirty flag because DrawBuffers sends the two together.
  if (state != m_Stencil || stencilRef != m_StencilRef)
  {
    m_Stencil = state;
    m_StencilRef = stencilRef;
    m_DepthStencilDirty = true;
  }
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
  if (enable != m_UserBackfaceMode)
  {
    m_UserBackfaceMode = enable;
    m_RasterDirty = true;
  }
}

void GfxDeviceMetal::SetForceCullMode(int cullMode)
{
  if (cullMode != m_ForceCullMode)
  {
    m_ForceCullMode = cullMode;
    m_RasterDirty = true;
  }
}

void GfxDeviceMetal::SetWireframe(bool wire)
{
  if (wire != m_Wireframe)
  {
    m_Wireframe = wire;
    m_RasterDirty = true;
  }
}

void GfxDeviceMetal::SetOddNegativeScale(bool odd)
{
  if (odd != m_OddNegativeScale)
  {
    m_OddNegativeScale = odd;
    m_RasterDirty = true;
  }
}

void GfxDeviceMetal::SetUserDepthBias(float bias, float slopeBias)
{
  GfxDevice::SetUserDepthBias(bias, slopeBias);
  // Marked without comparing, so even an unchanged bias makes the next draw send the raster state
  // again.
  m_RasterDirty = true;
}

// --- Matrices ------------------------------------------------------------------

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
  m_World = matrix;
  // Bit 1 stands for the world matrix, bit 2 for the view and bit 4 for the projection. Either of
  // the low two makes m_WorldView stale.
  m_MatrixDirty |= 1;
}

void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
  m_MatrixDirty |= 3;
  m_BuiltinParamValues.Matrix(kBuiltinMatrixView) = matrix;
  // The product takes the device projection as it is at this moment, so the projection has to be
  // set before the view.
  m_BuiltinParamValues.Matrix(kBuiltinMatrixViewProjection) = m_DeviceProjection * matrix;
  // Setting the view also resets the world matrix, hence both bits above. A caller sets its world
  // matrix after the view.
  m_World.SetIdentity();
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
  m_Projection = matrix;
  // The caller's matrix is kept as given in m_Projection, while the copy is converted to the
  // device's depth range and orientation. Shaders receive the converted one.
  m_DeviceProjection = matrix;
  ToDeviceProjectionMatrix(m_DeviceProjection, GetGpuCaps().usesMinusOneToOneDepth ? 1 : 0, m_InvertProjectionMatrix);
  m_BuiltinParamValues.Matrix(kBuiltinMatrixProjection) = m_DeviceProjection;
  m_MatrixDirty |= 4;
}

const Matrix4x4f& GfxDeviceMetal::GetViewMatrix() const { return m_BuiltinParamValues.Matrix(kBuiltinMatrixView); }
const Matrix4x4f& GfxDeviceMetal::GetDeviceProjectionMatrix() const { return m_DeviceProjection; }

// Recomputes the world-view product only when the world or the view changed. The projection bit is
// left set, as it has no part in this product.
void GfxDeviceMetal::UpdateWorldView() const
{
  if (m_MatrixDirty & 3)
  {
    m_WorldView = GetViewMatrix() * m_World;
    m_MatrixDirty &= ~3;
  }
}

const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix() const
{
  UpdateWorldView();
  return m_WorldView;
}

// --- Programs and constants ------------------------------------------------------

GpuProgram* GfxDeviceMetal::BuildGpuProgram(int kind, const char* text, CreateGpuProgramOutput&)
{
  return kind == kGpuProgramMetal ? new GpuProgramMetal(*m_Device, text) : nullptr;
}

// Programs of another type are ignored. A fragment program's name becomes the label of pipelines
// built afterwards; those already cached keep theirs.
void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
  if (auto* metal = dynamic_cast<GpuProgramMetal*>(program))
    metal->name = name ? name : "";
}

void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                          const GpuProgramParameters* const params[kShaderStageCount],
                                          const uint8_t* const paramsBuffer[kShaderStageCount])
{
  // Takes two passes over the stages: the first declares how many bytes each needs, and only after
  // EndBlock has laid out the block can the second write values into it. Stage 0 is skipped in
  // both, as in the other program loops.
  EnsureRenderPass();
  m_Ring.BeginBlock();
  for (int stage = 1; stage < kShaderStageCount; ++stage)
  {
    m_Programs[stage] = dynamic_cast<GpuProgramMetal*>(programs[stage]);
    m_Params[stage] = params[stage];
    // Only the first constant buffer is given room, the same one ApplyProgramMetal fills.
    if (m_Programs[stage] && m_Params[stage] && !m_Params[stage]->GetConstantBuffers().empty())
      m_Ring.AddStage(stage, m_Params[stage]->GetConstantBuffers()[0].size);
  }
  m_Ring.EndBlock(*m_Device, m_FrameCounter, m_LastCompletedFrame);
  for (int stage = 1; stage < kShaderStageCount; ++stage)
    if (m_Programs[stage] && m_Params[stage])
      m_Programs[stage]->ApplyGpuProgram(*m_Params[stage], paramsBuffer[stage]);
}

const uint8_t* GpuProgramMetal::ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer)
{
  // Goes to the real device, and does nothing but return the buffer unchanged if that is not a
  // Metal one.
  auto* device = dynamic_cast<GfxDeviceMetal*>(&GetRealGfxDevice());
  return device ? device->ApplyProgramMetal(*this, params, buffer) : buffer;
}

const uint8_t* GfxDeviceMetal::ApplyProgramMetal(const GpuProgramMetal& program, const GpuProgramParameters& params,
                                                 const uint8_t* buffer)
{
  // Without recorded values nothing is applied, textures included.
  if (!buffer)
    return buffer;
  const auto& constantBuffers = params.GetConstantBuffers();
  if (!constantBuffers.empty())
  {
    const int stage = program.GetStage();
    for (const auto& value : constantBuffers[0].valueParams)
    {
      // The recorded stream holds a vector as 16 bytes whatever its width, and a matrix as an
      // int32 count followed by that many floats. The matrix values therefore start 4 bytes in.
      const bool vector = value.rows == 1 && !value.isMatrix;
      const int components = vector ? value.columns : 16;
      const uint8_t* source = vector ? buffer : buffer + 4;
      // A value without a place in the block is not written, yet the cursor below still moves past
      // it, or every later value would be read from the wrong position.
      if (uint8_t* destination = m_Ring.At(stage, value.index, components * ConstantComponentBytes(value.type)))
        WriteConstantMetal(destination, value.type, components, reinterpret_cast<const float*>(source));
      if (vector)
        buffer += 16;
      else
      {
        int32_t count;
        std::memcpy(&count, buffer, 4);
        // A count of 16 moves the cursor by 4 + 64 = 68 bytes.
        buffer += 4 + size_t(count) * 4;
      }
    }
  }
  // The texture records follow the constants directly, so this depends on the loop having consumed
  // exactly their bytes.
  return params.BindTextures(*this, ShaderStage(program.GetStage()), buffer);
}

void GfxDeviceMetal::DestroySubProgram(Quillform::SubProgram* subProgram) { DestroySubProgramThroughServices(subProgram); }

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
  if (program == nullptr)
    return;
  // Pipelines built from the program must go with it. A later program could be allocated at the
  // same address, and its key would then find the old pipeline.
  for (auto entry = m_Pipelines.begin(); entry != m_Pipelines.end();)
  {
    PipelineKeyMetal key;
    // The key is copied out because a byte vector does not hold a key object that could be read in
    // place.
    std::memcpy(&key, entry->first.data(), sizeof(key));
    if (key.programs[0] == program || key.programs[1] == program)
    {
      entry = m_Pipelines.erase(entry);
      // The erased state's address may be reused as well, and DrawBuffers would then take a new
      // pipeline for the one already set.
      m_LastPipeline = nullptr;
    }
    else
      ++entry;
  }
  for (GpuProgramMetal*& current : m_Programs)
    if (current == program)
      current = nullptr;
  // The base class comes last, once the cache and the current stages no longer point to the
  // program.
  GfxDevice::DestroyGpuProgram(program);
}

// Overwrites values in the block that SetShadersThreadable laid out, so it must follow that call
// and precede the draw. Entries a stage's parameters do not know are skipped.
void GfxDeviceMetal::SetShaderPropertyBlock(const ShaderPropertyBlock& block)
{
  for (int stage = 1; stage < kShaderStageCount; ++stage)
  {
    const GpuProgramParameters* params = m_Params[stage];
    if (!m_Programs[stage] || !params)
      continue;
    for (size_t i = 0; i < block.GetEntryCount(); ++i)
    {
      const ShaderPropertyBlock::Entry& entry = block.GetEntry(i);
      const float* values = block.GetValues(entry);
      if (entry.textureDimension != 0)
      {
        // Both name and dimension must match; the first match takes the texture and the search
        // ends.
        for (const auto& texture : params->GetTextureParams())
          if (texture.name == entry.nameID && texture.dimension == entry.textureDimension)
          {
            TextureID id;
            std::memcpy(&id, values, sizeof(id)); // the ID's bits, not a number
            TextureBinding binding{texture.index, texture.samplerIndex, id};
            SetTextures(ShaderStage(stage), 1, &binding);
            break;
          }
        continue;
      }
      int constantBuffer = -1;
      const auto* value = params->FindValueParam(entry.nameID, constantBuffer);
      if (!value || constantBuffer < 0)
        continue;
      // The space asked for follows what is written: a four-row entry writes 16 components, any
      // other as many as the shader's parameter has columns.
      const int components = entry.rows == 4 ? 16 : value->columns;
      uint8_t* destination = m_Ring.At(stage, value->index, components * ConstantComponentBytes(value->type));
      if (!destination)
        continue;
      if (entry.rows == 4)
        WriteConstantMetal(destination, value->type, 16, values);
      else if (entry.rows == 1)
      {
        // An entry without four columns supplies one value and the rest are zero, so 0.5 given to
        // a four-column parameter is written as 0.5, 0, 0, 0.
        const float vector[4] = {values[0], entry.columns == 4 ? values[1] : 0.0f,
                                 entry.columns == 4 ? values[2] : 0.0f, entry.columns == 4 ? values[3] : 0.0f};
        WriteConstantMetal(destination, value->type, value->columns, vector);
      }
    }
  }
}

// Needs m_WorldView up to date, which BeforeDrawCall sees to before calling this. The stage must
// have parameters.
void GfxDeviceMetal::WriteBuiltinMatrices(int stage)
{
  const GpuProgramParameters& params = *m_Params[stage];
  Matrix4x4f inverseWorld, inverseWorldView;
  m_World.InvertAffine(inverseWorld);
  m_WorldView.InvertAffine(inverseWorldView);
  // The order must match the index of the built-in matrix parameters: projection times world-view,
  // world-view, world, inverse world, transposed world-view, inverse transposed world-view. The
  // fifth is transposed on a copy, so the cached product stays intact.
  const Matrix4x4f matrices[kBuiltinPerObjectMatrixCount] = {
      m_DeviceProjection * m_WorldView, m_WorldView, m_World, inverseWorld,
      Matrix4x4f(m_WorldView).Transpose(), inverseWorldView.Transpose()};
  for (int i = 0; i < kBuiltinPerObjectMatrixCount; ++i)
  {
    const BuiltinMatrixParam& entry = params.GetBuiltinMatrixParam(i);
    // A negative index means the program does not use this matrix. 64 bytes are sixteen floats.
    if (uint8_t* destination = entry.index >= 0 ? m_Ring.At(stage, entry.index, 64) : nullptr)
      std::memcpy(destination, matrices[i].m_Data, 64);
  }
}

// Completes the constants for one draw. The pass is ensured first because binding needs an
// encoder; if there still is none, the values are written but not bound.
void GfxDeviceMetal::BeforeDrawCall()
{
  UpdateWorldView();
  EnsureRenderPass();
  for (int stage = 1; stage < kShaderStageCount; ++stage)
  {
    if (!m_Programs[stage] || !m_Params[stage])
      continue;
    WriteBuiltinMatrices(stage);
    if (m_Encoder)
      m_Ring.BindStage(*m_Encoder, stage);
  }
  // Called once per draw, after every stage has been written and bound.
  m_Ring.CommitDraw(*m_Device, m_FrameCounter, m_LastCompletedFrame);
}

// --- Pipeline and depth-stencil states ------------------------------------------

PipelineKeyMetal GfxDeviceMetal::BuildPipelineKey(const VertexStreamSource* streams, int streamCount,
                                                  VertexDeclaration* declaration,
                                                  const VertexChannelBindings& bindings) const
{
  PipelineKeyMetal key;
  // The whole key is compared as bytes, so padding and unused slots must be zero; otherwise equal
  // states would miss the cache and build a new pipeline.
  std::memset(&key, 0, sizeof(key));
  key.programs[0] = m_Programs[kShaderStageVertex];
  key.programs[1] = m_Programs[kShaderStageFragment];
  key.declaration = declaration;
  key.blend = m_Blend;
  key.inputMask = bindings.targetMask;
  // Shader attribute i is binding target 12 + i, and the same shift applies to the mask: bit 12 is
  // attribute 0, bit 15 attribute 3. A negative source means no channel feeds it.
  for (int i = 0; i < 16; ++i)
    key.inputSource[i] = int8_t(bindings.targets[12 + i]);
  for (int s = 0; s < std::min(streamCount, kMaxVertexStreams); ++s)
    key.streamStrides[s] = uint8_t(streams[s].stride);
  for (int i = 0; i < m_Setup.colorCount && i < kMaxColorRenderTargets; ++i)
  {
    auto* surface = static_cast<RenderSurfaceMetal*>(m_Setup.color[i]);
    // A target without a texture keeps format 0, for which GetPipelineState leaves blending alone.
    if (surface && surface->texture)
      key.colorFormats[i] = surface->texture->pixelFormat();
  }
  if (RenderSurfaceMetal* depth = DepthTarget())
  {
    key.depthFormat = depth->texture ? depth->texture->pixelFormat() : mtl::PixelFormatInvalid;
    key.stencilFormat = depth->stencilTexture ? depth->stencilTexture->pixelFormat() : mtl::PixelFormatInvalid;
    key.hasStencil = depth->stencilTexture ? 1 : 0;
  }
  // A pass without a colour target counts as single-sampled.
  key.sampleCount = ColorTarget0() ? ColorTarget0()->samples : 1;
  key.depthWrite = m_Depth ? m_Depth->sourceState.depthWrite : 0;
  // Must use the same test as the attribute loop in GetPipelineState. If they disagreed, a
  // pipeline could read the default stream without DrawBuffers binding it.
  for (int i = 0; i < 16; ++i)
    if (key.inputMask & (1u << (12 + i)))
    {
      const int source = key.inputSource[i];
      if (source < 0 || !declaration || !declaration->GetChannel(source).IsValid())
        key.needsDefaultStream = 1;
    }
  return key;
}

// Finds or builds the pipeline of a key. A build also reads m_Setup, m_Blend and m_Programs
// directly, so the key has to come from BuildPipelineKey with no state change in between.
mtl::RenderPipelineStateRef GfxDeviceMetal::GetPipelineState(const PipelineKeyMetal& key)
{
  const std::vector<uint8_t> bytes = Bytes(key);
  if (auto found = m_Pipelines.find(bytes); found != m_Pipelines.end())
    return found->second;
  auto descriptor = std::static_pointer_cast<mtl::RenderPipelineDescriptor>(m_DescriptorClasses[2]());
  descriptor->depthAttachmentPixelFormat = mtl::PixelFormat(key.depthFormat);
  descriptor->stencilAttachmentPixelFormat = mtl::PixelFormat(key.stencilFormat);
  descriptor->sampleCount = key.sampleCount;
  for (int i = 0; i < m_Setup.colorCount && i < kMaxColorRenderTargets; ++i)
  {
    mtl::RenderPipelineColorAttachmentDescriptor& color = descriptor->colorAttachments[i];
    color.pixelFormat = mtl::PixelFormat(key.colorFormats[i]);
    if (!m_Blend || key.colorFormats[i] == 0)
      continue;
    const GfxBlendState& b = m_Blend->sourceState;
    // Source times one plus destination times zero, with add for both, leaves the source
    // unchanged, so blending can stay off.
    const bool passThrough = b.srcBlend == 1 && b.dstBlend == 0 && b.srcBlendAlpha == 1 && b.dstBlendAlpha == 0 &&
                             b.blendOp == 0 && b.blendOpAlpha == 0;
    // A partial write mask also takes this path, because the mask is only copied to the attachment
    // further down, after the early exit.
    color.blendingEnabled = !passThrough || b.writeMaskAndFlags[0] != 15;
    if (!color.blendingEnabled)
      continue;
    color.rgbBlendOperation = BlendOperationMetal(b.blendOp);
    color.alphaBlendOperation = BlendOperationMetal(b.blendOpAlpha);
    // Values above 10 use the last entry. Ordinary transparency, 5 and 10, becomes 4 and 5:
    // Metal's source alpha and one minus source alpha.
    color.sourceRGBBlendFactor = kBlendFactors[std::min<int>(b.srcBlend, 10)];
    color.sourceAlphaBlendFactor = kBlendFactors[std::min<int>(b.srcBlendAlpha, 10)];
    color.destinationRGBBlendFactor = kBlendFactors[std::min<int>(b.dstBlend, 10)];
    color.destinationAlphaBlendFactor = kBlendFactors[std::min<int>(b.dstBlendAlpha, 10)];
    color.writeMask = b.writeMaskAndFlags[0];
  }
  auto* vertex = m_Programs[kShaderStageVertex];
  auto* fragment = m_Programs[kShaderStageFragment];
  descriptor->vertexFunction = vertex ? vertex->GetFunction() : nullptr;
  descriptor->fragmentFunction = fragment ? fragment->GetFunction() : nullptr;
  if (fragment && !fragment->name.empty())
    descriptor->label = fragment->name;
  // One flag for each of the four vertex streams and a fifth for the default stream, which has
  // number 4.
  bool streamUsed[5] = {};
  const auto* declaration = static_cast<const VertexDeclaration*>(key.declaration);
  for (int i = 0; i < 16; ++i)
  {
    if (!(key.inputMask & (1u << (12 + i))))
      continue;
    ChannelInfo channel{4, 0, 0, 4};  // the default stream: four floats 1.0
    // A channel the mesh has replaces the default. Otherwise the attribute stays on stream 4,
    // offset 0, as four floats.
    const int source = key.inputSource[i];
    if (source >= 0 && declaration && declaration->GetChannel(source).IsValid())
      channel = declaration->GetChannel(source);
    mtl::VertexAttributeDescriptor& attribute = descriptor->vertexDescriptor.attributes[i];
    attribute.format = VertexFormatMetal(channel);
    attribute.offset = channel.offset;
    // Vertex streams sit one slot higher in Metal's buffer table: stream 0 is slot 1, and the
    // default stream 4 is slot 5, kDefaultStreamIndex. DrawBuffers binds with the same shift.
    attribute.bufferIndex = channel.stream + 1;
    streamUsed[std::min<int>(channel.stream, 4)] = true;
  }
  // Only streams that an attribute reads get a layout; they advance once per vertex.
  for (int s = 0; s < 4; ++s)
    if (key.streamStrides[s] && streamUsed[s])
      descriptor->vertexDescriptor.layouts[s + 1] = {key.streamStrides[s], 1, 1};
  // Metal's constant step function, which requires a step rate of 0: every vertex reads the same
  // 16 bytes.
  if (streamUsed[4])
    descriptor->vertexDescriptor.layouts[kDefaultStreamIndex] = {16, 0, 0};
  std::shared_ptr<mtl::Error> error;
  mtl::RenderPipelineStateRef state = m_Device->newRenderPipelineState(*descriptor, &error);
  if (error)
    ConsolePrintf("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription.c_str(),
                  error->localizedFailureReason.c_str());
  // Stored even when creation failed, so the same key neither tries nor logs again on each draw.
  // DrawBuffers checks for the null.
  m_Pipelines[bytes] = state;
  return state;
}

mtl::DepthStencilStateRef GfxDeviceMetal::GetDepthStencilState()
{
  // The inversion flag belongs in the key because the faces may be swapped for it below. The
  // stencil reference is left out, as it is set on the encoder.
  DepthStencilKeyMetal key{m_Depth, m_Stencil, m_InvertProjectionMatrix ? 1u : 0u};
  const std::vector<uint8_t> bytes = Bytes(key);
  if (auto found = m_DepthStencils.find(bytes); found != m_DepthStencils.end())
    return found->second;
  mtl::DepthStencilDescriptor descriptor;
  if (m_Stencil)
  {
    const GfxStencilState& s = m_Stencil->sourceState;
    auto face = [&](uint8_t compare, uint8_t pass, uint8_t fail, uint8_t depthFail) {
      auto stencil = std::make_shared<mtl::StencilDescriptor>();
      // Compare functions go through the table, while the stencil operations are passed on with
      // their numbers unchanged.
      stencil->stencilCompareFunction = kCompareFunctions[std::min<int>(compare, 8)];
      stencil->stencilFailureOperation = fail;
      stencil->depthFailureOperation = depthFail;
      stencil->depthStencilPassOperation = pass;
      stencil->readMask = s.readMask;
      stencil->writeMask = s.writeMask;
      return stencil;
    };
    // A face whose function is 0 keeps a null descriptor, which in Metal turns the stencil test
    // off for that face.
    if (s.stencilFuncFront)
      descriptor.frontFaceStencil =
          face(s.stencilFuncFront, s.stencilPassOpFront, s.stencilFailOpFront, s.stencilZFailOpFront);
    if (s.stencilFuncBack)
      descriptor.backFaceStencil = face(s.stencilFuncBack, s.stencilPassOpBack, s.stencilFailOpBack, s.stencilZFailOpBack);
    const auto versionAtLeast = HostHooks().systemVersionAtLeast;
    // On systems before 8.1 an inverted projection exchanges the two faces. Without a version hook
    // nothing is swapped.
    if (m_InvertProjectionMatrix && versionAtLeast && !versionAtLeast("8.1"))
      std::swap(descriptor.frontFaceStencil, descriptor.backFaceStencil);
  }
  descriptor.depthCompareFunction = kCompareFunctions[std::min<int>(m_Depth->sourceState.depthFunc, 8)];
  descriptor.depthWriteEnabled = m_Depth->sourceState.depthWrite;
  descriptor.label = "DepthState_#" + std::to_string(m_DepthStencils.size());
  mtl::DepthStencilStateRef state = m_Device->newDepthStencilState(descriptor);
  m_DepthStencils[bytes] = state;
  return state;
}

// --- Draws ---------------------------------------------------------------------

void GfxDeviceMetal::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                 const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                 const VertexChannelBindings& bindings)
{
  // The attribute layout comes from the declaration, so without one nothing is drawn.
  if (!declaration)
    return;
  const PipelineKeyMetal key = BuildPipelineKey(streams, streamCount, declaration, bindings);
  mtl::RenderPipelineStateRef pipeline = GetPipelineState(key);
  BeforeDrawCall();
  // Without a pipeline (its creation failed) or a pass (no colour target
  // after present) Metal would reject the draw: it is skipped.
  if (!pipeline || !m_Encoder)
    return;
  mtl::RenderCommandEncoder& encoder = *m_Encoder;
  // Pipelines are compared by address with the last one set on this encoder, which saves a call
  // for successive draws that share one.
  if (pipeline.get() != m_LastPipeline)
  {
    encoder.setRenderPipelineState(pipeline);
    m_LastPipeline = pipeline.get();
  }
  if (m_DepthStencilDirty)
  {
    m_DepthStencilDirty = false;
    // The reference value is sent together with the state, so a change of reference alone reaches
    // the encoder too, with the state object coming from the cache.
    encoder.setDepthStencilState(GetDepthStencilState());
    encoder.setStencilReferenceValue(uint32_t(m_StencilRef));
    m_AppliedStencilRef = m_StencilRef;
  }
  // Without a raster state the flag stays set, and the settings are sent at the first draw that
  // has one.
  if (m_RasterDirty && m_Raster)
  {
    m_RasterDirty = false;
    // A forced mode other than -1 replaces the raster state's own.
    const int cull = m_ForceCullMode != -1 ? m_ForceCullMode : m_Raster->sourceState.cullMode;
    encoder.setCullMode(uint32_t(std::clamp(cull, 0, 2)));
    // Each of the three flags flips the winding. With all false the result is 0, Metal's
    // clockwise; inverting the projection alone makes it 1, counter-clockwise. Without culling it
    // stays 0.
    encoder.setFrontFacingWinding(cull != 0 && ((m_OddNegativeScale == m_UserBackfaceMode) == m_InvertProjectionMatrix));
    // The user's bias is added to the raster state's own, not put in its place.
    encoder.setDepthBias(float(m_Raster->sourceState.depthBias) + m_UserDepthBias,
                         m_Raster->sourceState.slopeScaledDepthBias + m_UserSlopeDepthBias, 0.0f);
    encoder.setTriangleFillMode(m_Wireframe ? 1 : 0);
  }
  if (m_TexturesDirty)
  {
    for (int stage = 0; stage < kShaderStageCount; ++stage)
      for (int unit = 0; unit < 32; ++unit)
        if (m_TextureTable[stage][unit] != 0)
          BindTexture(stage, unit, unit, m_TextureTable[stage][unit]);
    m_TexturesDirty = false;
  }
  // Starts at -1 so that a first range with base 0 still goes through the stream check. Later
  // ranges with the same base skip it.
  int64_t previousBase = -1;
  for (int r = 0; r < rangeCount; ++r)
  {
    const DrawBuffersRange& range = ranges[r];
    if (int64_t(range.baseVertex) != previousBase)
    {
      previousBase = range.baseVertex;
      for (int k = 0; k < std::min(streamCount, kMaxVertexStreams); ++k)
      {
        auto* stream = static_cast<VertexBufferMetal*>(streams[k].buffer);
        const mtl::Buffer* buffer = stream ? stream->Current().get() : nullptr;
        // The base vertex is applied by moving each stream's start, since the draw calls below
        // take no base: base 10 with a stride of 32 gives offset 320.
        const int64_t offset = int64_t(range.baseVertex) * streams[k].stride;
        // Compared with what the encoder already has, so draws that share streams and base do not
        // bind them again.
        if (buffer != m_BoundStreams[k] || offset != m_BoundOffsets[k])
        {
          m_BoundStreams[k] = buffer;
          m_BoundOffsets[k] = offset;
          encoder.setVertexBuffer(stream ? stream->Current() : nullptr, size_t(offset), k + 1);
        }
      }
    }
    // Bound outside the m_BoundStreams record, which covers the mesh's own streams only.
    if (key.needsDefaultStream)
      encoder.setVertexBuffer(m_DefaultStream, 0, kDefaultStreamIndex);
    // An unknown topology draws as a triangle list.
    const uint32_t type = range.topology >= 0 && range.topology <= 5 ? kPrimitiveTypes[range.topology] : 3;
    // Indices are 16 bits wide, and the start is given in bytes, not in indices.
    if (indexBuffer)
      encoder.drawIndexedPrimitives(type, int(range.indexCount), mtl::IndexTypeUInt16,
                                    static_cast<IndexBufferMetal*>(indexBuffer)->Current(), range.firstIndexByte);
    else
      encoder.drawPrimitives(type, int(range.firstVertex), int(range.vertexCount));
  }
  // Reached only by draws that were issued; skipped ones are not counted.
  m_Stats.CountDrawBuffers(ranges, rangeCount);
}

// --- Buffers -------------------------------------------------------------------

IndexBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
  auto* buffer = new IndexBufferMetal;
  LinkIndexBuffer(buffer);
  return buffer;
}

VertexBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
  auto* buffer = new VertexBufferMetal;
  LinkVertexBuffer(buffer);
  return buffer;
}

void GfxDeviceMetal::UpdateIndexBuffer(IndexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size,
                                       const void* data, uint32_t)
{
  static_cast<IndexBufferMetal*>(buffer)->Update(*m_Device, usage, mode, data, size);
  // A call without data carries no contents and is not counted as an upload.
  if (data)
    m_Stats.CountIndexBufferUpload(uint32_t(size));
}

void GfxDeviceMetal::UpdateVertexBuffer(VertexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size,
                                        const void* data, uint32_t)
{
  static_cast<VertexBufferMetal*>(buffer)->Update(*m_Device, usage, mode, data, size);
  if (data)
    m_Stats.CountVertexBufferUpload(uint32_t(size));
}

void* GfxDeviceMetal::BeginIndexBufferWrite(IndexBuffer* buffer, size_t offset, size_t)
{
  // The statistics take the size of the whole buffer, whatever part the caller means to write.
  m_Stats.CountIndexBufferUpload(uint32_t(buffer->size));
  return static_cast<IndexBufferMetal*>(buffer)->BeginWrite(offset, m_FrameCounter);
}

void* GfxDeviceMetal::BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t)
{
  m_Stats.CountVertexBufferUpload(uint32_t(buffer->size));
  return static_cast<VertexBufferMetal*>(buffer)->BeginWrite(offset, m_FrameCounter);
}

void GfxDeviceMetal::DeleteIndexBuffer(IndexBuffer* buffer)
{
  if (!buffer)
    return;
  // Unlinked before it is freed, because the destructor walks the list and would otherwise meet a
  // dead buffer.
  UnlinkIndexBuffer(buffer);
  delete static_cast<IndexBufferMetal*>(buffer);
}

void GfxDeviceMetal::DeleteVertexBuffer(VertexBuffer* buffer)
{
  if (!buffer)
    return;
  UnlinkVertexBuffer(buffer);
  delete static_cast<VertexBufferMetal*>(buffer);
}

namespace {
// Does nothing without a buffer or a name, so an existing label is kept.
void LabelBufferMetal(const mtl::BufferRef& buffer, const char* name)
{
  if (buffer && name)
    buffer->label = name;
}
}  // namespace

void GfxDeviceMetal::SetIndexBufferName(IndexBuffer* buffer, const char* name)
{
  if (buffer)
    LabelBufferMetal(static_cast<IndexBufferMetal*>(buffer)->Current(), name);
}

void GfxDeviceMetal::SetVertexBufferName(VertexBuffer* buffer, const char* name)
{
  if (buffer)
    LabelBufferMetal(static_cast<VertexBufferMetal*>(buffer)->Current(), name);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const ChannelInfo channels[kVertexChannelCount])
{
  // The parameter is really a pointer, and the cast gives it back its array type. Callers must
  // therefore pass all kVertexChannelCount entries. The result's address becomes part of the
  // pipeline key.
  return m_Declarations.GetVertexDecl(*reinterpret_cast<const ChannelInfo(*)[kVertexChannelCount]>(channels));
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO() { return new GenericDynamicVBO(*this, 2, 4194304, 65536); }

// --- Frames --------------------------------------------------------------------

mtl::CommandBuffer& GfxDeviceMetal::EnsureCommandBuffer()
{
  // The host's queue is preferred. The device makes a queue of its own only if there is still no
  // command buffer after that.
  if (HostHooks().queue && !CurrentCommandBufferMetal())
    SetCommandQueueMetal(HostHooks().queue);
  mtl::CommandBufferRef buffer = CurrentCommandBufferMetal();
  if (!buffer)
  {
    SetCommandQueueMetal(m_Device->newCommandQueue());
    buffer = CurrentCommandBufferMetal();
  }
  return *buffer;
}

void GfxDeviceMetal::StartFrameMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
  // Counted up first, so that everything below, the ring's reset included, already belongs to the
  // new frame.
  ++m_FrameCounter;
  EnsureCommandBuffer();
  // A null surface keeps the back buffer that was set before.
  if (color)
    SetBackBufferColorSurface(color);
  if (depth)
    SetBackBufferDepthSurface(depth);
  m_BackColor.loadAction = m_BackDepth.loadAction = 1;
  RenderTargetSetup setup;
  setup.color[0] = &m_BackColor;
  setup.depth = &m_BackDepth;
  setup.colorCount = 1;
  setup.colorLoadAction[0] = m_BackColor.loadAction;
  setup.depthLoadAction = m_BackDepth.loadAction;
  // The value 1 is meant for this setup alone, which has copied it by now. Whoever reads the
  // surfaces later in the frame finds 0.
  m_BackColor.loadAction = m_BackDepth.loadAction = 0;
  SetRenderTargets(setup);
  m_Ring.Reset(*m_Device, m_FrameCounter, m_LastCompletedFrame);
}

void GfxDeviceMetal::BeginFrame()
{
  // The host is asked once per frame number; a second call within the same frame leaves the back
  // buffers as they are.
  if (m_FrameCounter != m_LastBeginFrame)
  {
    if (HostHooks().startFrameRendering)
      HostHooks().startFrameRendering();
    const HostRenderTargetsMetal& host = GetHostRenderTargetsMetal();
    if (host.backColor)
      CopyRenderSurfaceDesc(&m_BackColor, host.backColor);
    if (host.backDepth)
      CopyRenderSurfaceDesc(&m_BackDepth, host.backDepth);
    // Recorded after the hook has run, so if the hook starts a new frame, it is the new number
    // that counts as begun.
    m_LastBeginFrame = m_FrameCounter;
  }
  m_InsideFrame = true;
  EnsureCommandBuffer();
}

void GfxDeviceMetal::PresentCurrentFrame()
{
  // The encoder has to be closed before the frame is handed over, since Metal does not accept a
  // command buffer with an open encoder.
  EndRenderPass();
  PresentFrameToHost(m_Stats);
  // The next pass gets a new encoder that knows none of the state set so far.
  InvalidateState();
}

// Takes the frame's command buffer and returns it to the caller, or null if there is none. The
// handler is attached here because Metal accepts handlers only before the buffer is committed.
mtl::CommandBufferRef GfxDeviceMetal::FinishFrameMetal()
{
  mtl::CommandBufferRef buffer = TakeFrameCommandBufferMetal();
  if (buffer)
  {
    // Copied now: the handler runs when the GPU is done, and m_FrameCounter may have moved on by
    // then.
    const int frame = m_FrameCounter;
    // The handler shares ownership of the counter, so it can still store into it if the device has
    // been destroyed in the meantime.
    std::shared_ptr<std::atomic<int>> completed = m_CompletedFrame;
    buffer->addCompletedHandler([completed, frame] { completed->store(frame); });
  }
  return buffer;
}
