#pragma once
// The parsed form of a Quillform shader text: what the parser builds and
// the runtime shader builder reads. A ParsedShader owns its sub-shaders,
// their passes and the passes' programs; DestroyParsedShader frees it all.
//
// Threading: built and read on the main thread.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Shaders/Quillform/PassStateValue.h"
#include "Runtime/Shaders/Quillform/ShaderTags.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace Quillform
{
enum ParsedPropertyType : int32_t
{
  kPropertyColor = 0,
  kPropertyVector = 1,
  kPropertyFloat = 2,
  kPropertyRange = 3,
  kPropertyTexture = 4,
};

// Attribute flag bits of a property ("HideInInspector" 0 ... "Gamma"/"sRGB" 5).
enum ParsedPropertyFlag : uint32_t
{
  kPropertyHideInInspector = 1u << 0,
  kPropertyPerRendererData = 1u << 1,
  kPropertyNoScaleOffset = 1u << 2,
  kPropertyNormal = 1u << 3,
  kPropertyHDR = 1u << 4,
  kPropertyGamma = 1u << 5,
};

struct ParsedProperty
{
  std::string name;
  std::string description;
  std::vector<std::string> attributes; // bracketed attributes that are no flag, in text order
  int32_t type = kPropertyFloat;
  uint32_t flags = 0;
  float defaultValue[4] = {0, 0, 0, 0}; // Range: value, minimum, maximum
  std::string defaultTexture;
  int32_t textureDimension = 5; // 2 2D, 3 3D, 4 Cube, 5 Any
};

struct StencilFaceState
{
  PassStateValue pass, fail, depthFail, comparison;
  bool operator==(const StencilFaceState& other) const = default;
};

// Every render setting of a pass, in the order the runtime reads them.
struct ShaderStateBlock
{
  PassStateValue depthComparison;
  PassStateValue depthWrite;
  int32_t alphaTestComparison = 0;
  PassStateValue alphaTestReference;
  PassStateValue shininess;
  PassStateValue cullMode;
  PassStateValue offsetFactor;
  PassStateValue offsetUnits;
  bool lighting = false;
  PassStateValue alphaToMask;
  PassStateValue sourceBlend;
  PassStateValue destinationBlend;
  PassStateValue sourceBlendAlpha;
  PassStateValue destinationBlendAlpha;
  PassStateValue blendOperation;
  PassStateValue blendOperationAlpha;
  PassStateValue colorWriteMask;
  StateColor color;
  StateColor materialDiffuse;
  StateColor materialAmbient;
  StateColor materialSpecular;
  StateColor materialEmission;
  bool separateSpecular = false;
  StencilFaceState stencil;      // both faces
  StencilFaceState stencilFront;
  StencilFaceState stencilBack;
  PassStateValue stencilReadMask;
  PassStateValue stencilWriteMask;
  PassStateValue stencilReference;
  PassStateValue fogStart;
  PassStateValue fogEnd;
  PassStateValue fogDensity;
  StateColor fogColor;
  int32_t fogMode = -1;
  int32_t gpuProgramID = -1;
  int32_t colorMaterialMode = 0;
  VertexChannelBindings channels;
  bool operator==(const ShaderStateBlock& other) const = default;
};

// One element of the parser's state stack: what a block inherits.
struct ShaderState
{
  std::string name; // upper case
  ShaderStateBlock block;
  ShaderTagMap tags;
  int32_t lod = 0;
  bool operator==(const ShaderState& other) const = default;
};

// The parse driver's default state (fog settings read from the built-in
// "kyvex_Fog*" properties, colour alpha 1.1).
ShaderState MakeDefaultShaderState();

// byte 0 source B, byte 1 operation, byte 2 source A, byte 3 scale.
using CombinerCode = uint32_t;
constexpr CombinerCode kDefaultColorCombiner = 0x01010000u;
constexpr CombinerCode kDefaultAlphaCombiner = 0x01050004u;

struct TexEnvRecord
{
  int32_t textureProperty = kPropertyNameNotInitialised;
  CombinerCode colorCombiner = kDefaultColorCombiner;
  CombinerCode alphaCombiner = kDefaultAlphaCombiner;
  StateColor constantColor; // components literal 0 until set
  bool hasConstantColor = false;
  bool usesLightmapMatrix = false;
};

enum ParameterBaseType : int32_t
{
  kParamFloat = 0,
  kParamInt = 1,
  kParamBool = 2,
  kParamHalf = 3,
  kParamShort = 4,
};

struct ValueParameter
{
  std::string name;
  int32_t baseType = kParamFloat;
  int32_t registerIndex = 0;
  int32_t componentCount = 4;
};

struct MatrixParameter
{
  std::string name;
  int32_t baseType = kParamFloat;
  int32_t registerIndex = 0;
  int32_t rowCount = 4;
};

struct TextureParameter
{
  std::string name;
  int32_t textureIndex = 0;
  int32_t samplerIndex = 0;
  int32_t dimension = 2;
};

struct BufferParameter
{
  std::string name;
  int32_t index = 0;
};

struct ConstantBuffer
{
  std::string name;
  std::vector<ValueParameter> values;
  std::vector<MatrixParameter> matrices;
  int32_t size = 0;
};

struct ConstantBufferBinding
{
  std::string name;
  int32_t bindIndex = 0;
};

struct ParsedSubProgram
{
  ParsedSubProgram();
  std::string text;
  VertexChannelBindings channels;
  ShaderKeywordSet keywords;
  std::vector<ValueParameter> values;
  std::vector<MatrixParameter> matrices;
  std::vector<TextureParameter> textures;
  std::vector<BufferParameter> buffers;
  std::vector<ConstantBuffer> constantBuffers;
  std::vector<ConstantBufferBinding> constantBufferBindings;
};

struct ParsedProgram
{
  ParsedProgram() = default;
  ParsedProgram(const ParsedProgram&) = delete;
  ParsedProgram& operator=(const ParsedProgram&) = delete;
  ~ParsedProgram();
  std::vector<ParsedSubProgram*> subPrograms; // owned, text order
};

// Clears the keyword set, then sets the bit of each named keyword.
void SetKeywordsFromNames(ParsedSubProgram& subProgram, const std::vector<std::string>& names);

enum ParserPassKind : int32_t
{
  kParserPassNormal = 0,
  kParserPassUse = 1,
  kParserPassGrab = 2,
};

class ParserBasePass
{
public:
  explicit ParserBasePass(ParserPassKind kind) : m_Kind(kind) {}
  ParserBasePass(const ParserBasePass&) = delete;
  ParserBasePass& operator=(const ParserBasePass&) = delete;
  virtual ~ParserBasePass() = default;
  ParserPassKind GetKind() const { return m_Kind; }

private:
  ParserPassKind m_Kind;
};

enum ProgramType : int32_t
{
  kProgramNone = 0,
  kProgramVertex = 1,
  kProgramFragment = 2,
  kProgramGeometry = 3,
  kProgramHull = 4,
  kProgramDomain = 5,
  kProgramSlotCount = 6,
};

class ParserPass : public ParserBasePass
{
public:
  ParserPass() : ParserBasePass(kParserPassNormal) {}
  ~ParserPass() override;
  ShaderState state;                 // the state at the end of the pass
  std::vector<TexEnvRecord> texEnvs; // SetTexture commands in text order
  std::array<ParsedProgram*, kProgramSlotCount> programs = {}; // owned, by ProgramType
};

class ParserUsePass : public ParserBasePass
{
public:
  ParserUsePass() : ParserBasePass(kParserPassUse) {}
  std::string passName; // "shader name/PASS NAME" as written
};

class ParserGrabPass : public ParserBasePass
{
public:
  ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
  std::string name;          // upper case
  std::string textureName;   // empty: the shared default grab texture
  ShaderTagMap tags;
};

struct ParsedSubShader
{
  ParsedSubShader() = default;
  ParsedSubShader(const ParsedSubShader&) = delete;
  ParsedSubShader& operator=(const ParsedSubShader&) = delete;
  ~ParsedSubShader();
  std::vector<ParserBasePass*> passes; // owned, text order
  ShaderTagMap tags;
  int32_t lod = 0;
};

struct ParsedShader
{
  ParsedShader() = default;
  ParsedShader(const ParsedShader&) = delete;
  ParsedShader& operator=(const ParsedShader&) = delete;
  std::string name;
  std::vector<ParsedProperty> properties;
  std::vector<ParsedSubShader*> subShaders; // owned, text order
  std::string customEditor;
  std::string fallback;
  std::vector<std::pair<std::string, std::string>> dependencies; // (name, shader name)
  bool fallbackOff = false;
};

void DestroyParsedShader(ParsedShader* parsed);
} // namespace Quillform
