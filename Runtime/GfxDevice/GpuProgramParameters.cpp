/*
 * Builds a program's parameter lists and turns them into the byte block that drawing reads back.
 * The Add operations intern names, append parameters and keep a running byte size; a new value
 * parameter or constant buffer leaves the sorted name index stale until MakeReady runs.
 * PrepareValues brings the index up to date if needed, then looks each value up through the shader
 * service hooks and writes it with a BlockWriter, noting in the optional patch record what has to
 * be looked up again later. BindTextures is the reading side for the texture part, so the order
 * and sizes written here must stay in step with it.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{

// Each size must equal what the matching Write function below appends, since the Add operations
// sum these to size the block.
constexpr int32_t kVectorPackedSize = 16;
// 4 bytes of int32 followed by 64 bytes of matrix.
constexpr int32_t kMatrixPackedSize = 68;
constexpr int32_t kTexturePackedSize = 12;
constexpr int32_t kBufferPackedSize = 4;
constexpr uint32_t kBuiltinNameBits = 0xC0000000u;

// -1 means "no name" and has both top bits set, so it has to be ruled out before the mask is
// tested.
bool IsBuiltinName(int32_t name) { return name != -1 && (static_cast<uint32_t>(name) & kBuiltinNameBits) != 0; }

// Appends plain bytes to the block at a moving position.
class BlockWriter
{
public:
  BlockWriter(std::vector<uint8_t>& block, size_t start) : m_Block(block), m_Position(start) {}

  size_t Position() const { return m_Position; }
  void Write(const void* data, size_t size)
  {
    // The block grows only when the write runs past its end and is never shrunk. A reused block
    // can therefore be longer than the packed values, and the end is Position(), not the vector's
    // size.
    if (m_Block.size() < m_Position + size)
      m_Block.resize(m_Position + size);
    std::memcpy(m_Block.data() + m_Position, data, size);
    m_Position += size;
  }

private:
  std::vector<uint8_t>& m_Block;
  size_t m_Position;
};

// The value came from somewhere other than the given sheet: a refresh of
// the block has to look it up again.
bool NeedsPatch(const GpuProgramPatchRecord& patch, const PropertySource& source)
{
  // A refresh from a later sheet must also revisit the values the present sheet supplied, which is
  // what everyValue asks for. Textures follow their own rule in WriteTextureParam.
  return patch.everyValue || source.kind != kPropertySourceSheet;
}

void ListPatch(std::vector<GpuProgramPatchEntry>& list, const PropertySource& source, int32_t name, size_t offset)
{
  // A value found nowhere has no usable index in any source, so it is listed with position -1; the
  // name is kept so that it can still be looked up again.
  const bool isDefault = source.kind == kPropertySourceNoName || source.kind == kPropertySourceNotFound;
  list.push_back({isDefault ? -1 : source.position, name, static_cast<int64_t>(offset), 0, 0});
}

void WriteValueParam(BlockWriter& writer, const GpuProgramParameters::ValueParameter& param,
                     const Quillform::PropertySheet* sheet, const GlobalShaderState* state,
                     GpuProgramPatchRecord* patch)
{
  const ShaderServiceHooks& services = GetShaderServiceHooks();
  PropertySource source;
  // Taken before anything is written, so a patch entry points at the parameter's first byte. For a
  // matrix that is the int32 in front, and the matrix itself starts 4 bytes later.
  const size_t offset = writer.Position();
  if (param.arraySize > 1 || param.isMatrix)
  {
    const Matrix4x4f* matrix =
        services.lookupMatrixProperty ? services.lookupMatrixProperty(sheet, state, param.name, source) : nullptr;
    // Stands in when the lookup gives nothing, so the parameter still takes its full 68 bytes and
    // the offsets after it hold.
    const Matrix4x4f identity;
    const int32_t size = 16;
    writer.Write(&size, sizeof(size));
    writer.Write((matrix != nullptr ? matrix : &identity)->m_Data, sizeof(identity.m_Data));
    if (patch != nullptr && NeedsPatch(*patch, source))
      ListPatch(patch->matrices, source, param.name, offset);
    return;
  }
  // All four floats are written whatever the column count: a single float 0.5 is packed as 0.5, 0,
  // 0, 0, and a value that is not found as four zeros.
  float values[4] = {0, 0, 0, 0};
  if (param.columns == 1)
  {
    if (services.lookupFloatProperty)
      values[0] = services.lookupFloatProperty(sheet, state, param.name, source);
    if (patch != nullptr && NeedsPatch(*patch, source))
      ListPatch(patch->floats, source, param.name, offset);
  }
  else
  {
    // A two- or three-column vector also copies all four floats, so `vector` must point at four
    // readable ones.
    const float* vector =
        services.lookupVectorProperty ? services.lookupVectorProperty(sheet, state, param.name, source) : nullptr;
    if (vector != nullptr)
      std::memcpy(values, vector, sizeof(values));
    if (patch != nullptr && NeedsPatch(*patch, source))
      ListPatch(patch->vectors, source, param.name, offset);
  }
  writer.Write(values, sizeof(values));
}

void WriteTextureParam(BlockWriter& writer, const GpuProgramParameters::TextureParameter& param,
                       const Quillform::PropertySheet* sheet, const GlobalShaderState* state,
                       GpuProgramPatchRecord* patch, bool* missingTexture)
{
  const ShaderServiceHooks& services = GetShaderServiceHooks();
  PropertySource source;
  Quillform::TexEnv* env = services.lookupTextureProperty
                               ? services.lookupTextureProperty(sheet, state, param.name, param.dimension, source)
                               : nullptr;
  // Written as it stands, with 0 in its last field, when no texture is found; the unit and sampler
  // are still right, and a later refresh can fill in the rest.
  GfxTextureBinding binding{param.index, param.samplerIndex, 0};
  if (env != nullptr && services.prepareTextureID)
    services.prepareTextureID(*env, param.index, param.samplerIndex, binding);
  if (patch != nullptr)
  {
    // Sheet textures are left out of the patch list unless everyValue is set.
    const bool elsewhere = source.kind == kPropertySourceGlobal || source.kind == kPropertySourceBuiltin;
    if (elsewhere || patch->everyValue)
    {
      const bool found = elsewhere || source.kind == kPropertySourceSheet;
      // A built-in texture is listed by its position with the two top bits set: position 5 becomes
      // 0xC0000005. Other textures keep the parameter's own name.
      const int32_t name = source.kind == kPropertySourceBuiltin
                               ? static_cast<int32_t>(static_cast<uint32_t>(source.position) | kBuiltinNameBits)
                               : param.name;
      patch->textures.push_back({found ? source.position : -1, name, static_cast<int64_t>(writer.Position()),
                                 param.index, param.samplerIndex});
    }
    else if (source.kind != kPropertySourceSheet && missingTexture != nullptr)
      *missingTexture = true;
  }
  writer.Write(&binding, sizeof(binding));
}

void WriteBufferParam(BlockWriter& writer, const GpuProgramParameters::BufferParameter& param,
                      const Quillform::PropertySheet* sheet, const GlobalShaderState* state,
                      GpuProgramPatchRecord* patch)
{
  const ShaderServiceHooks& services = GetShaderServiceHooks();
  PropertySource source;
  const ComputeBufferID* buffer =
      services.lookupBufferProperty ? services.lookupBufferProperty(sheet, state, param.name, source) : nullptr;
  // An ID of 0 is packed when no buffer is found, which keeps the 4-byte slot in place.
  const ComputeBufferID id = buffer != nullptr ? *buffer : 0;
  if (patch != nullptr && NeedsPatch(*patch, source))
    ListPatch(patch->buffers, source, param.name, writer.Position());
  writer.Write(&id, sizeof(id));
}

} // namespace

int32_t GpuProgramParameters::InternName(const char* name, int32_t packedSize, GpuProgramParamNames* names)
{
  // Stays -1 when no interning hook is installed.
  int32_t index = -1;
  if (const ShaderServiceHooks& services = GetShaderServiceHooks(); services.initPropertyName)
    services.initPropertyName(&index, name);
  m_Status = kStatusChanged;
  if (names != nullptr && !IsBuiltinName(index))
  {
    // The name is listed once, but its size is added on each call: two programs that read the same
    // vector leave one name and 16 + 16 = 32 bytes.
    if (std::find(names->names.begin(), names->names.end(), index) == names->names.end())
      names->names.push_back(index);
    names->valuesSize += packedSize;
  }
  return index;
}

// The pointer leads into a member vector, so it must be used before another constant buffer is
// added.
std::vector<GpuProgramParameters::ValueParameter>* GpuProgramParameters::ValueSet(int constantBuffer)
{
  if (constantBuffer < 0)
    return &m_ValueParams;
  if (static_cast<size_t>(constantBuffer) < m_ConstantBuffers.size())
    return &m_ConstantBuffers[static_cast<size_t>(constantBuffer)].valueParams;
  ErrorString("GpuProgramParameters: no constant buffer " + std::to_string(constantBuffer) +
              "; the parameter is left out");
  return nullptr;
}

void GpuProgramParameters::AddVectorParam(const char* name, int index, int type, int columns, int constantBuffer,
                                          GpuProgramParamNames* names)
{
  // Resolved before the name is interned, so an unknown constant buffer leaves the name set, the
  // status and the size untouched.
  std::vector<ValueParameter>* set = ValueSet(constantBuffer);
  if (set == nullptr)
    return;
  const int32_t interned = InternName(name, kVectorPackedSize, names);
  set->push_back({interned, index, 1, type, 1, static_cast<uint8_t>(columns), false});
  m_ValuesSize += kVectorPackedSize;
}

void GpuProgramParameters::AddMatrixParam(const char* name, int index, int type, int rows, int columns,
                                          int constantBuffer, GpuProgramParamNames* names)
{
  std::vector<ValueParameter>* set = ValueSet(constantBuffer);
  if (set == nullptr)
    return;
  // The buffer's position (plus one), not a packed name and size: names and
  // sizes of 64 KiB do not fit 16 bits each.
  const int32_t reference = constantBuffer >= 0 ? constantBuffer + 1 : 0;
  // A built-in per-object matrix ends here: it is not interned, joins no value set and takes no
  // room in the packed block.
  if (SetBuiltinPerObjectMatrixParam(m_BuiltinMatrixParams, name, index, rows, columns, reference))
    return;
  const int32_t interned = InternName(name, kMatrixPackedSize, names);
  set->push_back({interned, index, 1, type, static_cast<uint8_t>(rows), static_cast<uint8_t>(columns), true});
  m_ValuesSize += kMatrixPackedSize;
}

void GpuProgramParameters::AddTextureParam(const char* name, int index, int samplerIndex, int dimension,
                                           GpuProgramParamNames* names)
{
  const int32_t interned = InternName(name, kTexturePackedSize, names);
  m_TextureParams.push_back({interned, index, samplerIndex, dimension});
  m_ValuesSize += kTexturePackedSize;
}

void GpuProgramParameters::AddBufferParam(int bindingIndex, const char* name, int value, GpuProgramParamNames* names)
{
  const int32_t interned = InternName(name, kBufferPackedSize, names);
  const BufferParameter param{interned, bindingIndex, value};
  if (m_BuffersByBinding && bindingIndex >= 0)
  {
    // Gaps are filled with entries of -1, which PrepareValues packs like the others. Adding
    // binding 3 to an empty list gives four entries, and its ID lies 3 * 4 = 12 bytes into the
    // buffer part.
    if (m_BufferParams.size() <= static_cast<size_t>(bindingIndex))
      m_BufferParams.resize(static_cast<size_t>(bindingIndex) + 1, BufferParameter{-1, -1, -1});
    m_BufferParams[static_cast<size_t>(bindingIndex)] = param;
  }
  else
    m_BufferParams.push_back(param);
  m_ValuesSize += kBufferPackedSize;
}

void GpuProgramParameters::AddImageParam(const char* name, int unit)
{
  // Interned directly rather than through InternName, as an image changes neither the value sets,
  // the name set nor the packed size.
  int32_t interned = -1;
  if (GetShaderServiceHooks().initPropertyName)
    GetShaderServiceHooks().initPropertyName(&interned, name);
  m_ImageParams.push_back({interned, unit});
}

int GpuProgramParameters::AddConstantBuffer(const char* name, int size, int bindIndex)
{
  int32_t interned = -1;
  if (const ShaderServiceHooks& services = GetShaderServiceHooks(); services.initPropertyName)
    services.initPropertyName(&interned, name);
  ConstantBuffer buffer;
  buffer.name = interned;
  buffer.size = size;
  buffer.bindIndex = bindIndex;
  m_ConstantBuffers.push_back(std::move(buffer));
  m_Status = kStatusChanged;
  // The first buffer gets index 0. Buffers are only appended here, so an index returned earlier
  // keeps naming the same buffer.
  return static_cast<int>(m_ConstantBuffers.size()) - 1;
}

void GpuProgramParameters::MakeReady()
{
  // Orders by interned number, not alphabetically.
  const auto byName = [](const auto& a, const auto& b) { return a.name < b.name; };
  m_NameIndex.clear();
  const auto indexSet = [&](std::vector<ValueParameter>& params, int16_t constantBuffer) {
    // Each set is sorted before its index entries are made, because an entry stores the
    // parameter's position in the sorted set. The narrowing casts need set positions to fit 16
    // unsigned bits and buffer positions 16 signed bits.
    std::stable_sort(params.begin(), params.end(), byName);
    for (size_t i = 0; i < params.size(); ++i)
      m_NameIndex.push_back({params[i].name, constantBuffer, static_cast<uint16_t>(i)});
  };
  indexSet(m_ValueParams, -1);
  for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
    indexSet(m_ConstantBuffers[i].valueParams, static_cast<int16_t>(i));
  // Being stable, this keeps entries of equal name in the order they were added: the global set
  // first, then the constant buffers from 0 up. FindValueParam relies on that to prefer the global
  // parameter.
  std::stable_sort(m_NameIndex.begin(), m_NameIndex.end(), byName);
  m_Status = kStatusReady;
}

// Returns the first match in the index and sets `constantBuffer` only then; on null it is left as
// it was. The pointer holds until the parameters are next added to or sorted.
const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindValueParam(int32_t name,
                                                                                 int& constantBuffer) const
{
  for (const NameIndexEntry& entry : m_NameIndex)
  {
    if (entry.name != name)
      continue;
    constantBuffer = entry.constantBuffer;
    const std::vector<ValueParameter>& set =
        entry.constantBuffer < 0 ? m_ValueParams : m_ConstantBuffers[static_cast<size_t>(entry.constantBuffer)].valueParams;
    return &set[entry.parameter];
  }
  return nullptr;
}

// Both name and sampler must match, so one texture name can appear with several samplers.
const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(int32_t name,
                                                                                     int samplerIndex) const
{
  for (const TextureParameter& param : m_TextureParams)
    if (param.name == name && param.samplerIndex == samplerIndex)
      return &param;
  return nullptr;
}

size_t GpuProgramParameters::PrepareValues(const Quillform::PropertySheet* sheet, const GlobalShaderState* state,
                                           std::vector<uint8_t>& block, size_t start, GpuProgramPatchRecord* patch,
                                           bool* missingTexture)
{
  // Must come first: sorting changes the order of the values, and so their offsets in the block.
  MakeReadyIfChanged();
  // Only sets memory aside; the writer still resizes the block as it goes. A vector, a matrix, a
  // texture and a buffer come to 16 + 68 + 12 + 4 = 100 bytes. With `start` 0 the texture then
  // lies at 84, the buffer at 96, and 100 is returned.
  block.reserve(start + static_cast<size_t>(m_ValuesSize));
  BlockWriter writer(block, start);
  for (const ValueParameter& param : m_ValueParams)
    WriteValueParam(writer, param, sheet, state, patch);
  for (const ConstantBuffer& buffer : m_ConstantBuffers)
    for (const ValueParameter& param : buffer.valueParams)
      WriteValueParam(writer, param, sheet, state, patch);
  for (const TextureParameter& param : m_TextureParams)
    WriteTextureParam(writer, param, sheet, state, patch, missingTexture);
  for (const BufferParameter& param : m_BufferParams)
    WriteBufferParam(writer, param, sheet, state, patch);
  return writer.Position();
}

const uint8_t* GpuProgramParameters::BindTextures(GfxDevice& device, ShaderStage stage, const uint8_t* bindings) const
{
  const int count = static_cast<int>(m_TextureParams.size());
  if (count == 0)
    return bindings;
  // The packed bindings are read in place as an array, so `bindings` must point exactly at the
  // texture part and be aligned for GfxTextureBinding.
  device.SetTextures(stage, count, reinterpret_cast<const GfxTextureBinding*>(bindings));
  // Three textures move the position on by 3 * 12 = 36 bytes, to the first buffer ID.
  return bindings + count * sizeof(GfxTextureBinding);
}
