#pragma once
// GpuProgramParameters: the inputs of one compiled program (value, texture
// and buffer parameters, constant buffers and the built-in per-object
// matrices), and the packing of their values into the byte block that the
// device reads back when it applies the program.
//
// Packed values block, in this order (the device reads it in the same):
// 1. each value parameter of the global set, then of each constant buffer
//    (each set sorted by name once made ready): an array (size above 1) or
//    a matrix as the int32 16 then 64 bytes of matrix (68 bytes); otherwise
//    16 bytes: a one-column value as its float and three zeros, else the
//    four floats of its vector;
// 2. each texture parameter as a 12-byte GfxTextureBinding;
// 3. each buffer parameter as its 4-byte compute buffer ID.
// Values are looked up by name through the shader services (ShaderServices.h).
//
// Threading: built on the thread that creates the program; prepared and
// read on the device's thread. Ownership: one per compiled program, owned by
// the sub-program that created it (through CreateGpuProgramOutput).
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderServices.h"

class GfxDevice;

// Value types of value parameters (bytes per component in a device's
// constant memory: 4, 4, 1, 2, 2; OpenGL ES also reports unsigned ones).
enum GpuParamValueType : int32_t
{
  kGpuParamFloat = 0,
  kGpuParamInt = 1,
  kGpuParamBool = 2,
  kGpuParamHalf = 3,
  kGpuParamShort = 4,
  kGpuParamUnsigned = 5,
};

// The shader-wide set of property names its programs read, with the packed
// size those values take. Add operations put non-built-in names in it.
struct GpuProgramParamNames
{
  std::vector<int32_t> names; // interned names, each once
  int32_t valuesSize = 0;     // bytes
};

// Where each value of a packed block came from when it was not the given
// sheet, so that the block can be refreshed without being rebuilt.
struct GpuProgramPatchEntry
{
  int32_t sourcePosition; // index in its source; -1 for a default
  int32_t name;           // name index; a built-in texture: its position | 0xC0000000
  int64_t offset;         // byte offset in the block
  int32_t textureUnit;    // textures only, else 0
  int32_t samplerIndex;   // textures only, else 0
};

struct GpuProgramPatchRecord
{
  std::vector<GpuProgramPatchEntry> floats, vectors, matrices, textures, buffers;
  // List every value, the given sheet's too (a texture found nowhere with
  // source position -1), for blocks that are refreshed from a later sheet.
  bool everyValue = false;
};

class GpuProgramParameters
{
public:
  struct ValueParameter
  {
    int32_t name;      // interned property name
    int32_t index;     // GPU location or offset
    int32_t arraySize;
    int32_t type;      // GpuParamValueType
    uint8_t rows;
    uint8_t columns;
    bool isMatrix;
  };
  struct NameIndexEntry
  {
    int32_t name;
    int16_t constantBuffer; // -1 for the global set
    uint16_t parameter;     // index within its set
  };
  struct TextureParameter
  {
    int32_t name;
    int32_t index; // texture unit
    int32_t samplerIndex;
    int32_t dimension;
  };
  struct BufferParameter
  {
    int32_t name;
    int32_t index; // binding
    int32_t value;
  };
  // An image a program reads or writes (OpenGL ES 3.1): its image unit.
  struct ImageParameter
  {
    int32_t name;
    int32_t unit;
  };
  struct ConstantBuffer
  {
    int32_t name;
    std::vector<ValueParameter> valueParams;
    int32_t size = 0;      // bytes, filled by the device
    int32_t bindIndex = 0; // bind point, filled by the device
  };
  enum Status : int32_t
  {
    kStatusChanged = 1,
    kStatusReady = 2,
  };

  // Add operations: intern `name`, mark the parameters changed and, for a
  // name that is not built-in, add it to `names` (when given) growing its
  // values size by what the value takes in the packed block.
  void AddVectorParam(const char* name, int index, int type, int columns, int constantBuffer,
                      GpuProgramParamNames* names);
  // A built-in per-object matrix only fills its built-in entry.
  void AddMatrixParam(const char* name, int index, int type, int rows, int columns, int constantBuffer,
                      GpuProgramParamNames* names);
  void AddTextureParam(const char* name, int index, int samplerIndex, int dimension, GpuProgramParamNames* names);
  // Programs of the OpenGL ES device keep buffers indexed by binding
  // (SetBuffersIndexedByBinding); others append.
  void AddBufferParam(int bindingIndex, const char* name, int value, GpuProgramParamNames* names);
  // A constant buffer (size in bytes, bind point) whose value parameters
  // Add*Param can name by the returned index.
  int AddConstantBuffer(const char* name, int size, int bindIndex = 0);
  void SetBuffersIndexedByBinding(bool byBinding) { m_BuffersByBinding = byBinding; }
  // Images take no room in the packed block: the compute path binds them.
  void AddImageParam(const char* name, int unit);

  // Rebuilds the name index: each set sorted by name, then the whole index.
  void MakeReady();
  void MakeReadyIfChanged()
  {
    if (m_Status == kStatusChanged)
      MakeReady();
  }

  // Linear scans; value parameters are found once made ready.
  const ValueParameter* FindValueParam(int32_t name, int& constantBuffer) const;
  const TextureParameter* FindTextureParam(int32_t name, int samplerIndex) const;

  // Appends the packed values at `start` of `block` (growing it) and returns
  // the end. With `patch`, values not taken from `sheet` are listed there,
  // and a texture found nowhere sets *missingTexture instead.
  size_t PrepareValues(const Quillform::PropertySheet* sheet, const GlobalShaderState* state,
                       std::vector<uint8_t>& block, size_t start, GpuProgramPatchRecord* patch,
                       bool* missingTexture);
  // Binds the texture bindings at `bindings` (nothing when there are
  // none); returns the position after them.
  const uint8_t* BindTextures(GfxDevice& device, ShaderStage stage, const uint8_t* bindings) const;

  const std::vector<ValueParameter>& GetValueParams() const { return m_ValueParams; }
  const std::vector<NameIndexEntry>& GetNameIndex() const { return m_NameIndex; }
  const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
  const std::vector<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
  const std::vector<ImageParameter>& GetImageParams() const { return m_ImageParams; }
  std::vector<ConstantBuffer>& GetConstantBuffers() { return m_ConstantBuffers; }
  const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
  const BuiltinMatrixParam& GetBuiltinMatrixParam(int perObjectMatrix) const
  {
    return m_BuiltinMatrixParams[perObjectMatrix];
  }
  int32_t GetValuesSize() const { return m_ValuesSize; }
  Status GetStatus() const { return m_Status; }

private:
  int32_t InternName(const char* name, int32_t packedSize, GpuProgramParamNames* names);
  // The global set (-1) or a constant buffer's; null (logged) when there
  // is no such buffer.
  std::vector<ValueParameter>* ValueSet(int constantBuffer);

  std::vector<ValueParameter> m_ValueParams;
  std::vector<NameIndexEntry> m_NameIndex;
  std::vector<TextureParameter> m_TextureParams;
  std::vector<BufferParameter> m_BufferParams;
  std::vector<ImageParameter> m_ImageParams;
  std::vector<ConstantBuffer> m_ConstantBuffers;
  BuiltinMatrixParam m_BuiltinMatrixParams[kBuiltinPerObjectMatrixCount];
  int32_t m_ValuesSize = 0; // bytes of the packed block
  Status m_Status = kStatusChanged;
  bool m_BuffersByBinding = false;
};
