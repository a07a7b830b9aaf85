/*
 * Plays back rendering work that was stored as a packed byte stream. AppendCommandBytes grows the
 * stream. Execute walks it with a Reader, which checks sizes against the stream's end, and passes
 * records to ExecuteCommand, which looks up live objects from the stored instance IDs and makes
 * the device calls. Temporary textures taken by one record stay in a list under their name IDs,
 * where ResolveRenderTarget finds them for later records and even later executions until they are
 * released. Execute puts the caller's render targets and pass stencil setting back at the end, but
 * changes to global shader properties stay.
 */
#include "Runtime/Camera/RenderingCommandBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginEvents.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/PassRenderState.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Graphics/DrawMeshWithChannels.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

// Frees the stream with the same memory label that AppendCommandBytes allocates it with; the two
// must stay in step.
RenderingCommandBuffer::~RenderingCommandBuffer()
{
    if (m_CommandStream != nullptr)
        FreeMemory(m_CommandStream, kMemUtility);
}

// Drops one reference and deletes the buffer with the last one. The object must therefore live on
// the heap, and a caller must not touch it after its own Release.
void RenderingCommandBuffer::Release()
{
    // fetch_sub answers the count before the decrement, so 1 means this was the last reference:
    // from 2 the first call sees 2 and keeps the object, the second sees 1 and deletes it. The
    // acquire-release order makes writes by other releasing threads visible before the destructor
    // runs.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// Adds raw bytes with no padding of its own, so whoever writes a record must pad it to the
// alignment the Reader expects: 4 bytes for codes and argument blocks, 8 for a plug-in event's
// arguments.
void RenderingCommandBuffer::AppendCommandBytes(const void* bytes, size_t length)
{
    if (length == 0)
        return;
    // The block may move here, so pointers into the stream do not survive an append. A Reader
    // keeps such a pointer for the whole of Execute, which means nothing may be appended while the
    // buffer runs.
    m_CommandStream = static_cast<uint8_t*>(
        ReallocateMemory(m_CommandStream, m_CommandStreamSize + length, 16, kMemUtility, 0, __FILE__, __LINE__));
    std::memcpy(m_CommandStream + m_CommandStreamSize, bytes, length);
    m_CommandStreamSize += length;
}

// Takes a texture from the pool and remembers it under the name ID. Without a pool, or when the
// pool gives none, it answers null and records nothing. A name taken twice gets two entries, and
// lookups and releases use the first match in the list.
RenderTexture* RenderingCommandBuffer::GetTemporaryTexture(int32_t nameID, const TemporaryTextureRequest& request)
{
    TempRenderTexturePool* pool = GetRenderTexturePool();
    RenderTexture* texture = pool ? pool->GetTempBuffer(request.width, request.height, request.depthFormat,
                                                        request.colorFormat, 0, request.readWrite,
                                                        request.antiAliasing)
                                  : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(request.filterMode);
    m_TakenTextures.push_back({nameID, texture});
    return texture;
}

// Gives back the first texture held under the name; an unknown name does nothing. The entry goes
// even when no pool exists any more.
void RenderingCommandBuffer::ReleaseTemporaryTexture(int32_t nameID)
{
    for (TakenTemporaryTexture& taken : m_TakenTextures)
    {
        if (taken.nameID != nameID)
            continue;
        if (TempRenderTexturePool* pool = GetRenderTexturePool())
            pool->ReleaseTempBuffer(taken.texture);
        // The last entry fills the gap, so removal costs no shifting but changes the order:
        // releasing A from A, B, C leaves C, B. The loop must end right after, since the list has
        // just shrunk under it.
        taken = m_TakenTextures.back();
        m_TakenTextures.pop_back();
        return;
    }
}

// Hands every held texture back to the pool and empties the list. After this no temporary name
// resolves until it is taken again.
void RenderingCommandBuffer::ReleaseTemporaries()
{
    if (m_TakenTextures.empty())
        return;
    if (TempRenderTexturePool* pool = GetRenderTexturePool())
    {
        const size_t count = m_TakenTextures.size();
        for (size_t i = 0; i < count; ++i)
            pool->ReleaseTempBuffer(m_TakenTextures[i].texture);
    }
    // Swapping with an empty temporary also lets go of the list's storage, and it happens with or
    // without a pool, so no stale texture pointers remain.
    dynamic_array<TakenTemporaryTexture>().swap(m_TakenTextures);
}

// ---------------------------------------------------------------------------
// Execution

namespace
{
// Must equal the size of ShaderPropertyBlock::Entry, because ReadPayload copies descriptors
// straight into an array of that type.
constexpr uint32_t kPropertyDescriptorSize = 16;  // ShaderPropertyBlock::Entry

// Rounds up to a multiple of the alignment, which must be a power of two for the mask to work: 13
// aligned to 4 gives (13 + 3) with the low two bits cleared, 16, while 16 stays 16.
size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

void LogOnce(const char* text, int mode) { LogMessageOnce(text, mode, 0); }

// Formats into a fixed buffer; snprintf cuts longer text at 511 characters and still terminates
// it. Arguments pass through unchecked, so their types must match the format.
template<class... Arguments>
void LogFormattedOnce(int mode, const char* format, Arguments... arguments)
{
    char message[512];
    std::snprintf(message, sizeof(message), format, arguments...);
    LogOnce(message, mode);
}

// Null when no manager exists or no camera is current, so callers must be ready for a buffer that
// runs outside a camera.
Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCamera() : nullptr;
}

// The odd-negative bit for a mirroring matrix (an odd number of negative
// scales turns the winding around).
int MeshTransformType(const Matrix4x4f& matrix)
{
    // The sign of the determinant decides: a scale of (-1, 1, 1) gives -1 and sets the bit, (-1,
    // -1, 1) gives 1 and does not, since two mirrorings cancel out.
    return kTransformTypeUniformScale | (matrix.GetDeterminant() < 0.0 ? kTransformTypeOddNegativeScale : 0);
}

// Makes the pass current and answers the vertex channels it needs, or null when there is nothing
// to draw with. A material without a shader falls back to subshader 0; DrawMesh and DrawProcedural
// do not test for a shader themselves.
const VertexChannelBindings* ApplyPass(Kyvex::Material& material, int pass, GlobalShaderState& state)
{
    Shader* shader = material.GetShader();
    return material.SetPass(pass, state, shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
}

// Calls `draw` for every pass (-1) or the given one; an invalid pass logs
// `what` once and draws nothing.
template<class Draw>
void ForEachPass(Kyvex::Material& material, int pass, const char* what, GlobalShaderState& state, Draw&& draw)
{
    const int count = material.GetPassCount();
    if (pass != -1 && (pass < 0 || pass >= count))
    {
        LogFormattedOnce(kLogModeError, "RenderingCommandBuffer: invalid pass index %i in %s", pass, what);
        return;
    }
    // With three passes, -1 runs 0, 1 and 2, while pass 1 runs from 1 up to but not including 2. A
    // pass that yields no channels is skipped and the following ones still run.
    for (int i = pass == -1 ? 0 : pass; i < (pass == -1 ? count : pass + 1); ++i)
        if (const VertexChannelBindings* channels = ApplyPass(material, i, state))
            draw(*channels);
}

// The device's render targets at the start of a buffer, put back at its end
// when a command changed them.
struct SavedRenderTargets
{
    explicit SavedRenderTargets(GfxDevice& device)
    {
        // At least one slot is saved even if the device reports none, and the upper bound keeps
        // the loop inside the fixed arrays.
        count = std::clamp(device.GetActiveRenderTargetCount(), 1, kMaxColorRenderTargets);
        for (int i = 0; i < count; ++i)
        {
            colors[i] = device.GetActiveRenderColorSurface(i);
            textures[i] = static_cast<RenderTexture*>(device.GetActiveRenderTexture(i));
        }
        depth = device.GetActiveRenderDepthSurface();
    }
    // Rebinds the stored handles as they are. They are not owned, so the surfaces must still exist
    // when the buffer ends.
    void Restore()
    {
        RenderTexture::SetActiveMRT(count, colors, depth, textures, 0, -1, 0);
    }

    int count = 1;
    RenderSurfaceHandle colors[kMaxColorRenderTargets] = {};
    RenderTexture* textures[kMaxColorRenderTargets] = {};
    RenderSurfaceHandle depth = nullptr;
};
} // namespace

// Reads one record's argument block and payload, every read checked against
// the stream's end.
class RenderingCommandBuffer::Reader
{
public:
    // Borrows the stream without copying it; the data must outlive the reader and stay in place.
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    bool AtEnd() const { return m_Position >= m_Size; }
    size_t GetPosition() const { return m_Position; }

    // The next record's code; false when it does not fit.
    bool ReadCode(int32_t& code)
    {
        // Alignment counts from the start of the stream, not from the memory address. Leftover
        // bytes too few for a code make this fail instead of ending the walk quietly.
        m_Position = AlignUp(m_Position, 4);
        if (m_Position + 4 > m_Size)
            return false;
        // memcpy reads the value without assuming that the address is aligned for its type; the
        // other reads do the same.
        std::memcpy(&code, m_Data + m_Position, 4);
        m_Position += 4;
        return true;
    }
    // Positions the argument block of `code`; false when it does not fit.
    bool BeginArguments(int32_t code)
    {
        // The code must already be known to lie in range, as it indexes the size table. A plug-in
        // event starts with a 64-bit value, so its block is aligned to 8: with the code at bytes 0
        // to 3 its arguments begin at 8, where another command's begin at 4.
        const size_t start = AlignUp(m_Position, code == kRenderCommandIssuePluginEvent ? 8 : 4);
        const size_t size = kRenderCommandArgumentSizes[code];
        // Testing start first keeps the unsigned subtraction from wrapping round. On failure the
        // position stays just behind the code, which is the byte Execute reports.
        if (start > m_Size || size > m_Size - start)
            return false;
        m_Arguments = start;
        m_Position = start + size;
        return true;
    }
    // Offsets count from the current argument block and are not checked here; they must lie within
    // the size BeginArguments has verified. The block's start is kept apart from the read
    // position, so arguments stay readable after ReadPayload has moved on.
    template<class T>
    T Get(size_t offset) const
    {
        T value;
        std::memcpy(&value, m_Data + m_Arguments + offset, sizeof(T));
        return value;
    }
    Matrix4x4f GetMatrix(size_t offset) const
    {
        Matrix4x4f matrix;
        std::memcpy(matrix.m_Data, m_Data + m_Arguments + offset, 64);
        return matrix;
    }
    RenderTargetIdentifier GetTarget(size_t offset) const { return Get<RenderTargetIdentifier>(offset); }

    // The property payload after a draw's arguments into `block`: present
    // only when both counts are non-zero. False when it does not fit the
    // stream or a descriptor points outside the value words.
    bool ReadPayload(int32_t propertyCount, int32_t valueCount, ShaderPropertyBlock& block)
    {
        // A zero in either count means no payload bytes follow, and the block stays as the caller
        // made it.
        if (propertyCount == 0 || valueCount == 0)
            return true;
        if (propertyCount < 0 || valueCount < 0)
            return false;
        const size_t start = AlignUp(m_Position, 4);
        const size_t descriptors = size_t(propertyCount) * kPropertyDescriptorSize;
        const size_t values = size_t(valueCount) * 4;
        // Each part is compared with what is left after the parts before it, so no subtraction can
        // go below zero.
        if (start > m_Size || descriptors > m_Size - start || values > m_Size - start - descriptors)
            return false;
        std::vector<ShaderPropertyBlock::Entry> entries(static_cast<size_t>(propertyCount));
        std::memcpy(entries.data(), m_Data + start, descriptors);
        for (const ShaderPropertyBlock::Entry& entry : entries)
        {
            // Zero rows, columns or count are taken as one. Two 4x4 matrices at offset 8 need 32
            // words and so a value count of at least 40. The product is 64-bit because a large
            // count would overflow 32 bits and slip past the test.
            const uint64_t words = uint64_t(std::max<uint8_t>(entry.rows, 1)) * std::max<uint8_t>(entry.columns, 1) *
                                   std::max<uint32_t>(entry.count, 1);
            if (entry.rows > 4 || entry.columns > 4 || uint64_t(entry.offset) + words > uint64_t(valueCount))
                return false;
        }
        std::vector<float> words(static_cast<size_t>(valueCount));
        std::memcpy(words.data(), m_Data + start + descriptors, values);
        block.Assign(entries.data(), entries.size(), words.data(), words.size());
        block.ComputeHash();
        // The position moves only once the whole payload has been accepted, and then points at the
        // next record.
        m_Position = start + descriptors + values;
        return true;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    size_t m_Arguments = 0;
};

// Finds the render texture a target stands for: a built-in type first, then a temporary's name.
// With neither, `texture` keeps the value the caller put in, so callers set it beforehand from the
// instance ID. False means the target was not found, and the caller should skip its command.
bool RenderingCommandBuffer::ResolveRenderTarget(int32_t builtinType, int32_t nameID, const char* description,
                                                 RenderTexture*& texture)
{
    if (builtinType >= kBuiltinRenderTextureActive && builtinType <= kBuiltinRenderTextureLast)
    {
        Camera* camera = CurrentCamera();
        texture = nullptr;
        if (builtinType == kBuiltinRenderTextureActive)
            texture = RenderTexture::GetActive();
        else if (camera != nullptr)
            texture = builtinType == kBuiltinRenderTextureCameraTarget ? camera->GetCurrentTarget()
                                                                        : camera->GetRenderLoop().GetTempTexture(builtinType);
        // For the active and camera targets null is a valid answer, meaning the back buffer. The
        // later built-in types come from the camera's render loop, where null means the texture
        // does not exist at this point, which warns and fails.
        if (builtinType <= kBuiltinRenderTextureCameraTarget || texture != nullptr)
            return true;
        LogFormattedOnce(kLogModeWarning, "CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                         builtinType, m_Name.c_str(), description);
        return false;
    }
    if (nameID == -1)
        return true;
    for (const TakenTemporaryTexture& taken : m_TakenTextures)
        if (taken.nameID == nameID && taken.texture != nullptr)
        {
            texture = taken.texture;
            return true;
        }
    texture = nullptr;
    const char* name = FastPropertyName::GetName(nameID);
    LogFormattedOnce(kLogModeWarning, "CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                     name != nullptr ? name : "", m_Name.c_str(), description);
    return false;
}

// Runs the records in order and stops at the first one that cannot be read; the effects of those
// before it remain. Held temporaries are not released here.
void RenderingCommandBuffer::Execute(GlobalShaderState& state)
{
    if (m_CommandStreamSize == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // Both snapshots have to be taken before the first command, since draws set the world matrix
    // and other commands rebind targets.
    SavedDeviceMatrices savedMatrices(device);
    SavedRenderTargets savedTargets(device);
    // A buffer's draws set their passes' stencil states even where the
    // calling loop draws without them (the deferred passes).
    const bool passStencilWasEnabled = Quillform::IsPassStencilEnabled();
    Quillform::SetPassStencilEnabled(true);
    bool targetsChanged = false;
    int32_t previous = kRenderCommandNone;
    Reader reader(m_CommandStream, m_CommandStreamSize);
    while (!reader.AtEnd())
    {
        int32_t code = 0;
        const bool fits = reader.ReadCode(code);
        // This test must come before BeginArguments, which uses the code as an array index. A code
        // that did not fit is still 0 and falls through to the second message.
        if (fits && (code < 0 || code >= kRenderCommandCount))
        {
            LogFormattedOnce(kLogModeError, "Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s",
                             code, previous, m_Name.c_str());
            // Leaving the loop rather than the function lets the restoring steps below run after a
            // bad record too.
            break;
        }
        if (!fits || !reader.BeginArguments(code) || !ExecuteCommand(code, reader, state, targetsChanged))
        {
            LogFormattedOnce(kLogModeError,
                             "RenderingCommandBuffer: command %d at byte %d does not fit the command stream of %s",
                             code, int(reader.GetPosition()), m_Name.c_str());
            break;
        }
        previous = code;
    }
    // Rebinding is skipped when no command touched the targets, so a buffer of plain draws leaves
    // the binding alone.
    if (targetsChanged)
        savedTargets.Restore();
    Quillform::SetPassStencilEnabled(passStencilWasEnabled);
}

// Answers false only when a record cannot be read or its code has no case, which ends the buffer.
// A missing object, an unresolved target or an invalid pass answers true: that command does
// nothing and the next one runs.
bool RenderingCommandBuffer::ExecuteCommand(int32_t code, Reader& reader, GlobalShaderState& state,
                                            bool& targetsChanged)
{
    GfxDevice& device = GetGfxDevice();
    switch (code)
    {
    case kRenderCommandDrawRenderer:
    {
        auto* material = InstanceIDToObjectOfClass<Kyvex::Material>(reader.Get<int32_t>(4));
        auto* renderer = InstanceIDToObjectOfClass<Renderer>(reader.Get<int32_t>(0));
        if (material == nullptr || material->GetShader() == nullptr || renderer == nullptr)
            return true;
        const int subMesh = renderer->GetSubsetIndex(reader.Get<int16_t>(8));
        // The cached transform has to be brought up to date before it is read, or the draw would
        // use the position from an earlier refresh.
        renderer->RefreshTransformInfoIfDirty();
        const TransformInfo& transform = renderer->GetTransformInfo();
        SetWorldMatrixAndType(device, transform.worldMatrix, transform.transformType);
        ForEachPass(*material, reader.Get<int16_t>(10), "DrawRenderer", state,
                    [&](const VertexChannelBindings& channels) { renderer->Render(device, subMesh, channels); });
        return true;
    }
    case kRenderCommandDrawMesh:
    {
        ShaderPropertyBlock block;
        // The payload is read before the mesh and material are looked up. If a destroyed mesh
        // returned first, the position would still be at the payload and its bytes would be taken
        // for the next command code.
        if (!reader.ReadPayload(reader.Get<int32_t>(76), reader.Get<int32_t>(80), block))
            return false;
        auto* mesh = InstanceIDToObjectOfClass<Mesh>(reader.Get<int32_t>(64));
        auto* material = InstanceIDToObjectOfClass<Kyvex::Material>(reader.Get<int32_t>(68));
        if (mesh == nullptr || material == nullptr)
            return true;
        const Matrix4x4f matrix = reader.GetMatrix(0);
        SetWorldMatrixAndType(device, matrix, MeshTransformType(matrix));
        const int subMesh = reader.Get<int16_t>(72);
        ForEachPass(*material, reader.Get<int16_t>(74), "DrawMesh", state, [&](const VertexChannelBindings& channels) {
            device.SetShaderPropertyBlock(block);
            DrawMeshWithChannels(device, channels, *mesh, subMesh);
        });
        return true;
    }
    case kRenderCommandDrawProcedural:
    case kRenderCommandDrawProceduralIndirect:
    {
        // Shares one layout between the direct and indirect draws; only the meaning of the two
        // numbers at 76 and 80 differs. The pass is a 32-bit value here, where DrawMesh stores 16
        // bits. As there, the payload comes before any early return.
        ShaderPropertyBlock block;
        if (!reader.ReadPayload(reader.Get<int32_t>(84), reader.Get<int32_t>(88), block))
            return false;
        auto* material = InstanceIDToObjectOfClass<Kyvex::Material>(reader.Get<int32_t>(64));
        if (material == nullptr)
            return true;
        const Matrix4x4f matrix = reader.GetMatrix(0);
        SetWorldMatrixAndType(device, matrix, MeshTransformType(matrix));
        const bool indirect = code == kRenderCommandDrawProceduralIndirect;
        const int topology = reader.Get<int32_t>(72);
        const int32_t a = reader.Get<int32_t>(76), b = reader.Get<int32_t>(80);
        ForEachPass(*material, reader.Get<int32_t>(68), indirect ? "DrawProceduralIndirect" : "DrawProcedural", state,
                    [&](const VertexChannelBindings&) {
                        device.SetShaderPropertyBlock(block);
                        if (indirect)
                            device.DrawNullGeometryIndirect(topology, ComputeBufferID(a), uint32_t(b));
                        else
                            device.DrawNullGeometry(topology, a, b);
                    });
        return true;
    }
    case kRenderCommandSetRenderTarget:
    {
        const RenderTargetIdentifier target = reader.GetTarget(0);
        // Looked up first as the default that ResolveRenderTarget leaves in place when the target
        // has neither a built-in type nor a name.
        RenderTexture* texture = InstanceIDToObjectOfClass<RenderTexture>(target.instanceID);
        if (ResolveRenderTarget(target.builtinType, target.nameID, "SetRenderTarget", texture))
        {
            RenderTexture::SetActive(texture, reader.Get<int32_t>(12), reader.Get<int32_t>(16), 0);
            targetsChanged = true;
        }
        return true;
    }
    case kRenderCommandSetRenderTargetMultiple:
    {
        // The clamp keeps a stored count within the local arrays. A count of zero leaves
        // `resolved` false, so nothing is bound.
        const int count = std::clamp(reader.Get<int32_t>(0), 0, kMaxColorRenderTargets);
        RenderSurfaceHandle colors[kMaxColorRenderTargets] = {};
        RenderTexture* textures[kMaxColorRenderTargets] = {};
        bool resolved = count > 0;
        auto resolve = [&](const RenderTargetIdentifier& target, const char* what) {
            RenderTexture* texture = InstanceIDToObjectOfClass<RenderTexture>(target.instanceID);
            // The call stands left of the && so that it runs even after an earlier target failed:
            // each missing target gets its own warning.
            resolved = ResolveRenderTarget(target.builtinType, target.nameID, what, texture) && resolved;
            // A texture that cannot be created counts as null, and its slot then uses the back
            // buffer's surface.
            return texture != nullptr && RenderTexture::IsEnabled() && texture->Create() ? texture : nullptr;
        };
        for (int i = 0; i < count; ++i)
        {
            // Targets are stored as three parallel arrays of 32 bytes each, not as whole
            // identifiers: slot 2 reads its parts at 12, 44 and 76. The depth target at 100 is
            // stored whole.
            const RenderTargetIdentifier target{reader.Get<int32_t>(4 + 4 * i), reader.Get<int32_t>(36 + 4 * i),
                                                reader.Get<int32_t>(68 + 4 * i)};
            textures[i] = resolve(target, "SetRenderTarget color buffer");
            colors[i] = textures[i] != nullptr ? textures[i]->GetColorSurface() : device.GetBackBufferColorSurface();
        }
        RenderTexture* depthTexture = resolve(reader.GetTarget(100), "SetRenderTarget depth buffer");
        RenderSurfaceHandle depth =
            depthTexture != nullptr ? depthTexture->GetDepthSurface() : device.GetBackBufferDepthSurface();
        if (resolved)
        {
            RenderTexture::SetActiveMRT(count, colors, depth, textures, reader.Get<int32_t>(112),
                                        reader.Get<int32_t>(116), 0);
            targetsChanged = true;
        }
        return true;
    }
    case kRenderCommandBlit:
    {
        const RenderTargetIdentifier source = reader.GetTarget(0), destination = reader.GetTarget(12);
        // Starts as null because the source may be any texture, not only a render texture. If
        // resolving leaves it null, the instance ID is looked up as a plain Texture.
        RenderTexture* sourceTexture = nullptr;
        const bool sourceResolved = ResolveRenderTarget(source.builtinType, source.nameID, "Blit source", sourceTexture);
        Texture* sourceObject = sourceTexture;
        if (sourceObject == nullptr)
            sourceObject = InstanceIDToObjectOfClass<Texture>(source.instanceID);
        RenderTexture* destinationTexture = InstanceIDToObjectOfClass<RenderTexture>(destination.instanceID);
        const bool destinationResolved =
            ResolveRenderTarget(destination.builtinType, destination.nameID, "Blit destination", destinationTexture);
        // Both ends are resolved before this test, so a blit missing both warns about both.
        if (!sourceResolved || !destinationResolved)
            return true;
        if (auto* material = InstanceIDToObjectOfClass<Kyvex::Material>(reader.Get<int32_t>(24)))
            ImageFilters::BlitWithMaterial(sourceObject, destinationTexture, *material, reader.Get<int16_t>(28), true, -1);
        else
            ImageFilters::Blit(sourceObject, destinationTexture);
        // A blit draws into its destination, so the targets count as changed and Execute puts the
        // saved ones back.
        targetsChanged = true;
        return true;
    }
    case kRenderCommandClearRenderTarget:
    {
        const float color[4] = {reader.Get<float>(0), reader.Get<float>(4), reader.Get<float>(8), reader.Get<float>(12)};
        // Clears whatever is bound at this moment. The binding itself does not change, so
        // targetsChanged is left alone.
        device.Clear(uint32_t(reader.Get<int32_t>(16)), color, reader.Get<float>(20), reader.Get<int32_t>(24));
        return true;
    }
    case kRenderCommandGetTemporaryRT:
    {
        const int32_t nameID = reader.Get<int32_t>(0);
        TemporaryTextureRequest request;
        request.width = reader.Get<int32_t>(4);
        request.height = reader.Get<int32_t>(8);
        request.colorFormat = reader.Get<int32_t>(12);
        request.depthFormat = reader.Get<int32_t>(16);
        request.filterMode = reader.Get<int32_t>(20);
        request.readWrite = reader.Get<int32_t>(24);
        request.antiAliasing = reader.Get<int32_t>(28);
        // On success the texture also becomes the global shader texture of the same name, so later
        // draws can sample it without a separate command. On failure the global keeps its former
        // value.
        if (RenderTexture* texture = GetTemporaryTexture(nameID, request))
            if (state.properties != nullptr)
                state.properties->SetTexture(nameID, texture);
        return true;
    }
    case kRenderCommandReleaseTemporaryRT:
        // The global texture of the name stays bound to the released texture,
        // which the pool keeps alive; what a later draw samples there is
        // whatever the texture holds by then.
        ReleaseTemporaryTexture(reader.Get<int32_t>(0));
        return true;
    case kRenderCommandSetGlobalFloat:
        // Global values go into the caller's property sheet and Execute does not undo them, so
        // they hold after the buffer ends. Without a sheet the command does nothing.
        if (state.properties != nullptr)
            state.properties->SetFloat(reader.Get<int32_t>(0), reader.Get<float>(4));
        return true;
    case kRenderCommandSetGlobalVector:
        if (state.properties != nullptr)
        {
            const float value[4] = {reader.Get<float>(4), reader.Get<float>(8), reader.Get<float>(12), reader.Get<float>(16)};
            state.properties->SetVector(reader.Get<int32_t>(0), value);
        }
        return true;
    case kRenderCommandSetGlobalMatrix:
        if (state.properties != nullptr)
            state.properties->SetMatrix(reader.Get<int32_t>(0), reader.GetMatrix(4));
        return true;
    case kRenderCommandSetGlobalTexture:
    {
        const RenderTargetIdentifier target = reader.GetTarget(4);
        Texture* texture = InstanceIDToObjectOfClass<Texture>(target.instanceID);
        const bool builtin = target.builtinType >= kBuiltinRenderTextureActive && target.builtinType <= kBuiltinRenderTextureLast;
        // Only built-in and named targets go through ResolveRenderTarget, which knows render
        // textures alone; a bare instance ID may name any kind of texture. When resolving fails,
        // the global stays as it was.
        if (builtin || target.nameID != -1)
        {
            RenderTexture* resolved = nullptr;
            if (!ResolveRenderTarget(target.builtinType, target.nameID, "SetGlobalTexture", resolved))
                return true;
            texture = resolved;
        }
        if (state.properties != nullptr)
            state.properties->SetTexture(reader.Get<int32_t>(0), texture);
        return true;
    }
    case kRenderCommandIssuePluginEvent:
    {
        // The stored 64-bit value is never called directly: it has to match a callback a plug-in
        // has registered, and one that is not found is logged and skipped.
        const PluginRenderEventCallback callback = FindPluginRenderEventCallback(reader.Get<uint64_t>(0));
        if (callback == nullptr)
        {
            LogFormattedOnce(kLogModeError, "CommandBuffer: plug-in event callback is not registered by a plug-in (%s)",
                             m_Name.c_str());
            return true;
        }
        // The two device calls must enclose the callback, as it runs plug-in code in the middle of
        // the device's own work.
        device.BeforePluginCall();
        callback(reader.Get<int32_t>(8));
        device.AfterPluginCall();
        return true;
    }
    // A code within the valid range but without a case ends up here and stops the buffer like a
    // record that does not fit.
    default: return false;
    }
}
