/*
 * Turns one combined GLSL source into a linked GL program, reflects its inputs into parameter
 * tables, and feeds it values at draw time. Construction splits the source into stage texts,
 * compiles and links them with fixed attribute locations, then reads uniforms, buffers, samplers
 * and counters back from GL into the caller's output. ApplyProgram later walks a packed byte
 * stream in the order of those tables, and ApplyPropertyBlock overrides single values by name;
 * both send numbers through SendValue. A parameter's index is a GL location for a plain uniform
 * and a byte offset for a constant buffer member, so it has meaning only together with its buffer
 * index.
 */
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GLES/DiagnosticsGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GpuCaps.h"

namespace {

// GL shader kinds of CreateShader per program stage (vertex, fragment,
// geometry, hull, domain).
constexpr int kShaderKindOfStage[kShaderStageCount] = {-1, 0, 4, 3, 1, 2};
constexpr int kMaxUniformArraySize = 99;
// GL writes at most this many bytes including the terminator, so a longer name arrives cut to 1023
// characters.
constexpr size_t kNameBufferSize = 1024;

// Fixed attribute locations: the input they feed, the older and the
// translated name, the GL location (-1: none) and the mesh channel (-1: none).
struct AttributeRow
{
  // Also the bit number of the input in the masks that BindAttributeLocations tests when it places
  // the tangent.
  int input;
  const char* olderName;
  const char* translatedName;
  int location;
  int channel;
};
// Color and normal cross over: inputs 1 and 2 read channels 2 and 1. Input 3 takes no location, so
// from input 4 on the location is the input minus one; the tangent step computes its location by
// that same rule and breaks if these rows shift.
constexpr AttributeRow kAttributeRows[] = {
    {0, "_glesVertex", "in_POSITION0", 0, 0},
    {1, "_glesColor", "in_COLOR0", 1, 2},
    {2, "_glesNormal", "in_NORMAL0", 2, 1},
    {3, "_gles_unused__", "_gles_unused__", -1, -1},
    {4, "_glesMultiTexCoord0", "in_TEXCOORD0", 3, 3},
    {5, "_glesMultiTexCoord1", "in_TEXCOORD1", 4, 4},
    {6, "_glesMultiTexCoord2", "in_TEXCOORD2", 5, 5},
    {7, "_glesMultiTexCoord3", "in_TEXCOORD3", 6, 6},
    // TexCoord4..7 name no channel of the eight-channel layout.
    {8, "_glesMultiTexCoord4", "in_TEXCOORD4", 7, -1},
    {9, "_glesMultiTexCoord5", "in_TEXCOORD5", 8, -1},
    {10, "_glesMultiTexCoord6", "in_TEXCOORD6", 9, -1},
    {11, "_glesMultiTexCoord7", "in_TEXCOORD7", 10, -1},
};
constexpr int kChannelVertex = 0;
constexpr int kChannelTangent = 7;
// The tangent takes the first free input from 6; inputs past 11 would map
// to attributes the vertex binding feeds from other inputs.
constexpr int kFirstTangentInput = 6;
constexpr int kLastTangentInput = 11;

// The GLSL name stays in use for every GL lookup; the parameter name is only what the uniform is
// registered under.
struct UniformAlias
{
  const char* glslName;
  const char* parameterName;
};
constexpr UniformAlias kUniformAliases[] = {
    {"_glesLightSource[0].diffuse", "kyvex_LightColor0"},
    {"_glesLightSource[1].diffuse", "kyvex_LightColor1"},
    {"_glesLightSource[2].diffuse", "kyvex_LightColor2"},
    {"_glesLightSource[3].diffuse", "kyvex_LightColor3"},
    {"_glesLightSource[0].position", "kyvex_LightPosition0"},
    {"_glesLightSource[1].position", "kyvex_LightPosition1"},
    {"_glesLightSource[2].position", "kyvex_LightPosition2"},
    {"_glesLightSource[3].position", "kyvex_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "kyvex_SpotDirection0"},
    {"_glesLightSource[1].spotDirection", "kyvex_SpotDirection1"},
    {"_glesLightSource[2].spotDirection", "kyvex_SpotDirection2"},
    {"_glesLightSource[3].spotDirection", "kyvex_SpotDirection3"},
    {"_glesLightSource[0].atten", "kyvex_LightAtten0"},
    {"_glesLightSource[1].atten", "kyvex_LightAtten1"},
    {"_glesLightSource[2].atten", "kyvex_LightAtten2"},
    {"_glesLightSource[3].atten", "kyvex_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};
constexpr std::string_view kShadowComparePrefix = "hlslcc_zcmp";

// Text made up only of blanks becomes empty, which CompileAndLink takes as a stage that does not
// exist.
std::string Trim(const std::string& text)
{
  const char* blanks = " \n\t";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The search resumes one character after each hit, so overlapping matches count too. Callers ask
// for two hits, because a name that is declared but not used occurs once.
int CountOccurrences(const std::string& text, const char* word)
{
  int count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    ++count;
  return count;
}

// The result points into the output's own string, so it must not outlive or survive a change of
// that string.
const char* ShaderName(const CreateGpuProgramOutput& output)
{
  return output.shaderName.empty() ? "<unknown>" : output.shaderName.c_str();
}

// Value kind and column count of a GL uniform type; false for non-values.
bool VectorType(GLenum type, int& valueType, int& columns)
{
  struct Row { GLenum type; int valueType, columns; };
  static constexpr Row kRows[] = {
      {GL_FLOAT, 0, 1}, {GL_FLOAT_VEC2, 0, 2}, {GL_FLOAT_VEC3, 0, 3}, {GL_FLOAT_VEC4, 0, 4},
      {GL_INT, 1, 1}, {GL_INT_VEC2, 1, 2}, {GL_INT_VEC3, 1, 3}, {GL_INT_VEC4, 1, 4},
      {GL_BOOL, 2, 1}, {GL_BOOL_VEC2, 2, 2}, {GL_BOOL_VEC3, 2, 3}, {GL_BOOL_VEC4, 2, 4},
      {GL_UNSIGNED_INT, 5, 1}, {GL_UNSIGNED_INT_VEC2, 5, 2}, {GL_UNSIGNED_INT_VEC3, 5, 3},
      {GL_UNSIGNED_INT_VEC4, 5, 4},
  };
  for (const Row& row : kRows)
    if (row.type == type)
    {
      valueType = row.valueType;
      columns = row.columns;
      return true;
    }
  return false;
}

// Texture dimension of a sampler type (2 2D, 3 3D, 4 cube); 0 otherwise.
int SamplerDimension(GLenum type)
{
  switch (type)
  {
  case GL_SAMPLER_2D:
  case GL_SAMPLER_2D_SHADOW: return 2;
  case GL_SAMPLER_3D: return 3;
  case GL_SAMPLER_CUBE:
  case GL_SAMPLER_CUBE_SHADOW: return 4;
  default: return 0;
  }
}

// Float, signed and unsigned images are treated alike, since only the name and unit of an image
// are recorded.
bool IsImageType(GLenum type)
{
  switch (type)
  {
  case GL_IMAGE_2D:
  case GL_IMAGE_3D:
  case GL_IMAGE_CUBE:
  case GL_IMAGE_2D_ARRAY:
  case GL_INT_IMAGE_2D:
  case GL_INT_IMAGE_3D:
  case GL_INT_IMAGE_CUBE:
  case GL_INT_IMAGE_2D_ARRAY:
  case GL_UNSIGNED_INT_IMAGE_2D:
  case GL_UNSIGNED_INT_IMAGE_3D:
  case GL_UNSIGNED_INT_IMAGE_CUBE:
  case GL_UNSIGNED_INT_IMAGE_2D_ARRAY: return true;
  default: return false;
  }
}

}  // namespace

// Puts a default float precision ahead of the first real statement, for the ES2 level only; other
// levels get their text back unchanged. The text's own precision statement only triggers the
// insertion and stays where it is, so what stands before it, such as shared declarations, has a
// precision as well.
std::string PatchFragmentTextGLES(const std::string& text, int level, bool highPrecision)
{
  if (level != kGfxLevelES2)
    return text;
  // Length of the leading run of blanks and lines that start with '#'. GLSL wants #version before
  // any other statement, so the insertion must come after it: for "#version 100\nvoid main" the
  // header is 13 characters long.
  size_t header = 0;
  while (header < text.size())
  {
    const char c = text[header];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
    {
      ++header;
      continue;
    }
    if (c != '#')
      break;
    // Stops on the line break rather than after it; the blank test of the next round steps over
    // it.
    header = text.find_first_of("\n\r", header);
    if (header == std::string::npos)
      header = text.size();
  }
  // Stays empty when the text has neither statement, and the return then rebuilds the text as it
  // was.
  std::string precision;
  if (text.find("precision highp float") != std::string::npos ||
      text.find("precision mediump float") != std::string::npos)
    precision = highPrecision ? "precision highp float;\n" : "precision mediump float;\n";
  return text.substr(0, header) + precision + text.substr(header);
}

GlslGpuProgramGLES::GlslGpuProgramGLES(GfxDeviceGLES& device, const std::string& source,
                                       CreateGpuProgramOutput& output)
    : m_Device(device)
{
  m_ImplType = 6;
  // An empty source builds nothing: no GL object is made and the not-supported mark below is not
  // set here.
  if (source.empty())
    return;
  // Assumed until the very end, so that each early return below leaves the program marked as
  // unsupported.
  m_NotSupported = true;

  // The stages, each split off what the previous one left; the rest is shared.
  static constexpr const char* kBlocks[] = {"VERTEX", "FRAGMENT", "GEOMETRY", "DOMAIN", "HULL"};
  static constexpr int kStageOfBlock[] = {kShaderStageVertex, kShaderStageFragment, kShaderStageGeometry,
                                          kShaderStageDomain, kShaderStageHull};
  std::string blocks[5];
  std::string rest = source;
  for (int i = 0; i < 5; ++i)
  {
    std::string left;
    // The order of blocks matters only for the splitting: each call gets the text without the
    // blocks already taken, and after the last one only the part common to the stages remains.
    blocks[i] = ExtractIfdefBlock(kBlocks[i], rest, &left);
    rest = std::move(left);
  }
  std::string texts[kShaderStageCount];
  for (int i = 0; i < 5; ++i)
  {
    // Vertex and fragment get a text even from an empty block, as the shared part may hold their
    // code. For the others the shared part alone must not bring a stage to life, so a block of two
    // characters or fewer, such as two line breaks, counts as absent.
    const bool always = i < 2;
    if (always || blocks[i].size() > 2)
      texts[kStageOfBlock[i]] = Trim(rest + blocks[i]);
  }

  if (!CompileAndLink(texts, output.GetOrCreateChannelBindings()))
  {
    ConsolePrintf("Note: Creation of internal variant of shader '%s' failed.\n", ShaderName(output));
    return;
  }
  // Has to come before ReadParameters, which assigns sampler units with glUniform1i, and that call
  // acts on the program in use.
  m_Device.ActivateProgram(*this);
  GpuProgramParameters& params = output.GetOrCreateParams();
  params.SetBuffersIndexedByBinding(true);
  ReadParameters(params, output.passProperties);
  // ConstantBufferIndex later searches the device's buffers by this same name and size.
  for (const GpuProgramParameters::ConstantBuffer& buffer : params.GetConstantBuffers())
    m_Device.RegisterConstantBuffer(buffer.name, buffer.size);
  params.MakeReady();
  m_UniformCache.Init(params);
  // Checked after reflection because the samplers are counted there. Using exactly the limit is
  // accepted: with 16 units, 16 textures pass and 17 do not.
  if (int(params.GetTextureParams().size()) > GetGpuCaps().maxTextureUnits)
  {
    ConsolePrintf("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                  ShaderName(output));
    return;
  }
  m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
  // GL objects can be deleted only through a current layer; without one just the uniform cache is
  // torn down.
  if (ApiLayerGLES* layer = GetCurrentApiLayerGLES())
  {
    for (GLuint& shader : m_Shaders)
      if (shader)
        layer->DeleteShader(shader);
    if (m_Program)
      layer->DeleteProgram(m_Program);
  }
  m_UniformCache.Destroy();
}

// Creates the shaders, checks each, links them and records which stages exist. Empty texts leave
// their handle unset. On false the caller must not go on to reflection, as there is no linked
// program to ask.
bool GlslGpuProgramGLES::CompileAndLink(const std::string texts[kShaderStageCount], VertexChannelBindings& bindings)
{
  ApiLayerGLES& layer = *GetCurrentApiLayerGLES();
  const GpuCaps& caps = GetGpuCaps();
  const std::string& vertex = texts[kShaderStageVertex];
  if (!vertex.empty())
  {
    if (!caps.gl.hasVertexTextures &&
        (vertex.find("texture2D") != std::string::npos || vertex.find("tex2D") != std::string::npos))
      ErrorString("GLES20: vprog textures are used, but not supported.\n");
    else
      m_Shaders[kShaderStageVertex] = layer.CreateShader(kShaderKindOfStage[kShaderStageVertex], vertex.c_str());
  }
  if (!texts[kShaderStageFragment].empty())
  {
    const std::string fragment =
        PatchFragmentTextGLES(texts[kShaderStageFragment], caps.gl.level, caps.gl.useHighpFragmentPrecision);
    m_Shaders[kShaderStageFragment] = layer.CreateShader(kShaderKindOfStage[kShaderStageFragment], fragment.c_str());
  }
  // Indexed by stage. The first three entries are placeholders, because the loop below starts at
  // geometry; hull and domain share one capability.
  const bool stageSupported[kShaderStageCount] = {false, false, false, caps.gl.hasGeometryShader,
                                                  caps.gl.hasTessellationShader, caps.gl.hasTessellationShader};
  for (int stage = kShaderStageGeometry; stage < kShaderStageCount; ++stage)
    if (!texts[stage].empty() && stageSupported[stage])
      m_Shaders[stage] = layer.CreateShader(kShaderKindOfStage[stage], texts[stage].c_str());

  // A zero handle is a stage that was not created, and is passed over rather than checked.
  for (GLuint& shader : m_Shaders)
    if (shader && !CheckShaderCompileGLES(layer, shader))
      return false;
  m_Program = layer.CreateProgram(m_Shaders[kShaderStageVertex], m_Shaders[kShaderStageHull],
                                  m_Shaders[kShaderStageDomain], m_Shaders[kShaderStageGeometry],
                                  m_Shaders[kShaderStageFragment]);
  // Must stand between creating and linking: GL applies bound attribute locations at the next
  // link, so a later call would not change this program.
  BindAttributeLocations(vertex, bindings);
  layer.LinkProgram(m_Program);
  if (!CheckProgramLinkGLES(layer, m_Program))
  {
    // With the handle at zero, ApplyProgram does nothing and the destructor makes no delete call
    // for the program.
    m_Program = 0;
    return false;
  }
  m_HasStage[kShaderStageVertex] = m_HasStage[kShaderStageFragment] = true;
  for (int stage = kShaderStageGeometry; stage < kShaderStageCount; ++stage)
    m_HasStage[stage] = !texts[stage].empty();
  // Read only now because GL answers this query, and the geometry one below, for a linked program
  // alone.
  if (!texts[kShaderStageHull].empty())
    GLES_CALL(layer, glGetProgramiv)(m_Program, GL_TESS_CONTROL_OUTPUT_VERTICES, &m_PatchVertices);
  if (!texts[kShaderStageGeometry].empty())
    GLES_CALL(layer, glGetProgramiv)(m_Program, GL_GEOMETRY_INPUT_TYPE, &m_GeometryInputType);
  return true;
}

// Decides by plain text search which vertex inputs the shader uses, binds each to its fixed
// location and records the mesh channel that feeds it. The order matters: the table rows go first,
// so that the tangent can take an input they left free.
void GlslGpuProgramGLES::BindAttributeLocations(const std::string& text, VertexChannelBindings& bindings)
{
  ApiLayerGLES& layer = *GetCurrentApiLayerGLES();
  const int maxAttributes = GetGpuCaps().gl.maxVertexAttribs;
  auto bind = [&](int location, const char* name) {
    GLES_CALL(layer, glBindAttribLocation)(m_Program, GLuint(location), name);
  };
  // Inputs whose location a name took, with or without a mesh channel: the
  // tangent must not share their location.
  uint32_t takenInputs = 0;
  for (const AttributeRow& row : kAttributeRows)
  {
    for (const char* name : {row.olderName, row.translatedName})
    {
      if (row.location < 0 || text.find(name) == std::string::npos)
        continue;
      // Locations count from 0, so with 8 attributes location 7 still fits and location 8 ends the
      // whole method. Bindings made up to then stay, and the tessellation and tangent steps are
      // not reached.
      if (row.location >= maxAttributes)
      {
        ErrorString("Shader uses too many vertex attributes for this platform");
        return;
      }
      bind(row.location, name);
      // Set even for rows without a channel. TexCoord4 adds nothing to the channel bindings, yet
      // marks bit 8 here, and the tangent then avoids location 7.
      takenInputs |= 1u << row.input;
      if (row.channel >= 0)
        bindings.Add(row.channel, row.input);
    }
  }
  // The tessellation position is fed from the vertex channel through input 0 and location 0, the
  // place of the ordinary position.
  if (CountOccurrences(text, "INTERNALTESSPOS") >= 2)
  {
    bindings.Add(kChannelVertex, 0);
    bind(0, text.find("in_INTERNALTESSPOS0") != std::string::npos ? "in_INTERNALTESSPOS0" : "_glesInternalTessPos");
  }
  if (CountOccurrences(text, "TANGENT") >= 2)
  {
    // With TexCoord0 and 1 in use, inputs 4 and 5 are taken and the tangent gets input 6 at
    // location 5. With TexCoord2 and 3 as well, 6 and 7 are taken too and it gets input 8 at
    // location 7. If 6 to 11 are all taken, the tangent stays unbound.
    for (int input = kFirstTangentInput; input <= kLastTangentInput; ++input)
    {
      if ((bindings.targetMask | takenInputs) & (1u << input))
        continue;
      bindings.Add(kChannelTangent, input);
      bind(input - 1, text.find("in_TANGENT0") != std::string::npos ? "in_TANGENT0" : "_glesTANGENT");
      break;
    }
  }
}

// Walks what GL reports as active in the linked program and registers each item under its
// engine-side name. Uniform blocks and counter buffers are read first, because uniforms refer to
// them by index; storage blocks come last, because they need the counters found among the
// uniforms.
void GlslGpuProgramGLES::ReadParameters(GpuProgramParameters& params, GpuProgramParamNames* names)
{
  ApiLayerGLES& layer = *GetCurrentApiLayerGLES();
  const GpuCaps& caps = GetGpuCaps();
  char name[kNameBufferSize];
  GLsizei length = 0;
  if (caps.gl.hasUniformBuffers)
  {
    GLint blocks = 0;
    GLES_CALL(layer, glGetProgramiv)(m_Program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    params.GetConstantBuffers().clear();
    for (GLint i = 0; i < blocks; ++i)
    {
      GLint size = 0;
      GLES_CALL(layer, glGetActiveUniformBlockName)(m_Program, GLuint(i), kNameBufferSize, &length, name);
      GLES_CALL(layer, glGetActiveUniformBlockiv)(m_Program, GLuint(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
      params.AddConstantBuffer(name, size, i);
      // Each block is bound to its own index, so the block index GL reports for a member is also
      // the binding point registered for its buffer.
      GLES_CALL(layer, glUniformBlockBinding)(m_Program, GLuint(i), GLuint(i));
    }
  }

  // Bindings of the atomic-counter buffers, by buffer index.
  std::vector<GLint> counterBufferBindings;
  if (caps.hasComputeShaders)
  {
    GLint buffers = 0;
    GLES_CALL(layer, glGetProgramInterfaceiv)(m_Program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &buffers);
    for (GLint i = 0; i < buffers; ++i)
    {
      const GLenum property = GL_BUFFER_BINDING;
      // Entries are pushed in buffer order, including a -1 if the query writes nothing, so that
      // the position in the list stays equal to the buffer index.
      GLint binding = -1;
      GLES_CALL(layer, glGetProgramResourceiv)(m_Program, GL_ATOMIC_COUNTER_BUFFER, GLuint(i), 1, &property, 1,
                                               nullptr, &binding);
      counterBufferBindings.push_back(binding);
    }
  }
  // Atomic counters named "<buffer>_counter": the buffer's name and binding.
  std::vector<std::pair<std::string, GLint>> counters;

  GLint uniforms = 0;
  GLES_CALL(layer, glGetProgramiv)(m_Program, GL_ACTIVE_UNIFORMS, &uniforms);
  // Counts samplers only, not uniforms, so units are handed out without gaps in the order GL lists
  // the samplers.
  int textureUnit = 0;
  for (GLint i = 0; i < uniforms; ++i)
  {
    GLint size = 0;
    GLenum type = 0;
    GLES_CALL(layer, glGetActiveUniform)(m_Program, GLuint(i), kNameBufferSize, &length, &size, &type, name);
    std::string glslName(name, size_t(length));
    // Built-in GLSL variables are not set by the engine and get no parameter.
    if (glslName.rfind("gl_", 0) == 0)
      continue;
    std::string registered = glslName;
    for (const UniformAlias& alias : kUniformAliases)
      if (glslName == alias.glslName)
        registered = alias.parameterName;
    // Lets a comparison sampler be set under the name of its texture: "hlslcc_zcmp_ShadowMap"
    // registers as "_ShadowMap". The GLSL name keeps the prefix, since GL knows the uniform only
    // by it.
    if (registered.rfind(kShadowComparePrefix, 0) == 0)
      registered.erase(0, kShadowComparePrefix.size());

    GLint location = GLES_CALL(layer, glGetUniformLocation)(m_Program, glslName.c_str());
    GLint block = -1;
    // GL gives no location to members of uniform blocks or to atomic counters. For those the
    // variable is reused to hold the byte offset within the buffer.
    if (location == -1)
    {
      const GLuint index = GLuint(i);
      GLES_CALL(layer, glGetActiveUniformsiv)(m_Program, 1, &index, GL_UNIFORM_OFFSET, &location);
      GLES_CALL(layer, glGetActiveUniformsiv)(m_Program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
      // Not in a uniform block either, so this may be an atomic counter. From here on, the block
      // variable holds an index into the counter buffers for such a uniform, not a uniform block
      // index.
      if (block < 0 && caps.hasComputeShaders)
      {
        const GLenum property = GL_ATOMIC_COUNTER_BUFFER_INDEX;
        GLES_CALL(layer, glGetProgramResourceiv)(m_Program, GL_UNIFORM, index, 1, &property, 1, nullptr, &block);
      }
    }
    bool endsInZero = false;
    const bool isArray = IsArrayParameterName(registered.c_str(), registered.size(), size, endsInZero);
    // Elements past the cap are not registered: an array of 120 yields elements 0 to 98.
    if (size > kMaxUniformArraySize)
    {
      ErrorString("GLSL: array sizes larger than 99 not supported");
      size = kMaxUniformArraySize;
    }
    std::string baseGlsl = glslName;
    // Drops the three characters of "[0]" from both names, so that elements can be numbered from
    // the bare name: "_Dirs[0]" becomes "_Dirs".
    if (endsInZero)
    {
      registered.erase(registered.size() - 3);
      baseGlsl.erase(baseGlsl.size() - 3);
    }
    // Element i of an array: its registered name and its location.
    auto element = [&](int index, std::string& elementName) {
      // The number follows the name directly, without brackets: element 2 of "_Dirs" registers as
      // "_Dirs2", while GL is asked for "_Dirs[2]".
      elementName = registered + std::to_string(index);
      if (block >= 0)
        return location + 16 * index;
      // Outside a block GL is asked for every element, and answers -1 for one that is not active.
      const std::string glslElement = baseGlsl + "[" + std::to_string(index) + "]";
      return int(GLES_CALL(layer, glGetUniformLocation)(m_Program, glslElement.c_str()));
    };

    int valueType = 0, columns = 0;
    if (VectorType(type, valueType, columns))
    {
      if (!isArray)
      {
        params.AddVectorParam(registered.c_str(), location, valueType, columns, block, names);
        continue;
      }
      // The array itself is registered under its bare name with 0 columns, and then its elements
      // one by one: a vec4 "_Dirs[2]" gives "_Dirs", "_Dirs0" and "_Dirs1".
      params.AddVectorParam(registered.c_str(), location, valueType, 0, block, names);
      for (int e = 0; e < size; ++e)
      {
        std::string elementName;
        const int elementLocation = element(e, elementName);
        params.AddVectorParam(elementName.c_str(), elementLocation, valueType, columns, block, names);
      }
    }
    else if (type == GL_FLOAT_MAT3 || type == GL_FLOAT_MAT4)
    {
      const int rows = type == GL_FLOAT_MAT3 ? 3 : 4;
      if (!isArray)
      {
        params.AddMatrixParam(registered.c_str(), location, 0, rows, rows, block, names);
        continue;
      }
      // Unlike a vector array, a matrix array registers its elements only, with no entry for the
      // bare name.
      for (int e = 0; e < size; ++e)
      {
        std::string elementName;
        const int elementLocation = element(e, elementName);
        params.AddMatrixParam(elementName.c_str(), elementLocation, 0, rows, rows, block, names);
      }
    }
    else if (const int dimension = SamplerDimension(type))
    {
      // The unit is stored in the program itself, so it is set once here. The same number goes
      // into the parameter, and textures are later bound to that unit.
      GLES_CALL(layer, glUniform1i)(location, textureUnit);
      params.AddTextureParam(registered.c_str(), textureUnit, -1, dimension, names);
      ++textureUnit;
    }
    else if (IsImageType(type))
    {
      // Image units are read back rather than assigned, since the shader fixes them in its own
      // layout.
      GLint unit = 0;
      GLES_CALL(layer, glGetUniformiv)(m_Program, location, &unit);
      params.AddImageParam(registered.c_str(), unit);
    }
    else if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER && caps.hasComputeShaders)
    {
      constexpr std::string_view kCounterSuffix = "_counter";
      // The extra 1 asks for at least one character before the suffix: "points_counter" yields
      // "points", while a bare "_counter" is ignored.
      const bool named = registered.size() >= kCounterSuffix.size() + 1 &&
                         registered.compare(registered.size() - kCounterSuffix.size(), std::string::npos,
                                            kCounterSuffix) == 0;
      if (named && block >= 0 && size_t(block) < counterBufferBindings.size())
        counters.emplace_back(registered.substr(0, registered.size() - kCounterSuffix.size()),
                              counterBufferBindings[size_t(block)]);
    }
  }
  // Runs after the uniform loop, which fills the list of counters that is matched here.
  if (caps.hasComputeShaders)
    ReadStorageBlocks(params, counters, names);
}

// Registers each storage block with its binding, and pairs it with the counter whose name, less
// the suffix, equals the block's name. A block "points" thus picks up the buffer binding of
// "points_counter".
void GlslGpuProgramGLES::ReadStorageBlocks(GpuProgramParameters& params,
                                           const std::vector<std::pair<std::string, GLint>>& counters,
                                           GpuProgramParamNames* names)
{
  ApiLayerGLES& layer = *GetCurrentApiLayerGLES();
  GLint blocks = 0;
  GLES_CALL(layer, glGetProgramInterfaceiv)(m_Program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
  char name[kNameBufferSize];
  for (GLint i = 0; i < blocks; ++i)
  {
    GLsizei length = 0;
    GLES_CALL(layer, glGetProgramResourceName)(m_Program, GL_SHADER_STORAGE_BLOCK, GLuint(i), kNameBufferSize,
                                               &length, name);
    const GLenum property = GL_BUFFER_BINDING;
    GLint binding = 0;
    GLES_CALL(layer, glGetProgramResourceiv)(m_Program, GL_SHADER_STORAGE_BLOCK, GLuint(i), 1, &property, 1,
                                             nullptr, &binding);
    const std::string blockName(name, size_t(length));
    // Stays -1 for a block without a counter. The search does not stop at a hit, so of several
    // equal names the last one counts.
    GLint counterBinding = -1;
    for (const auto& [counterName, counterBufferBinding] : counters)
      if (counterName == blockName)
        counterBinding = counterBufferBinding;
    params.AddBufferParam(binding, blockName.c_str(), counterBinding, names);
  }
}

int GlslGpuProgramGLES::ConstantBufferIndex(const GpuProgramParameters::ConstantBuffer& buffer) const
{
  const int found = m_Device.GetConstantBuffers().Find(buffer.name, buffer.size, buffer.bindIndex);
  // -2 keeps a buffer the device does not know apart from -1, which SendValue takes as a plain
  // uniform. Returning -1 here would make it use a byte offset as a GL location.
  return found >= 0 ? found : -2;
}

// Routes one value by its buffer index: -2 drops it, 0 or more writes it into that constant buffer
// at the parameter's byte offset, and -1 sets a uniform of the active program. The data must
// always hold 16 floats, as the matrix paths read that far; both callers pad with zeros.
void GlslGpuProgramGLES::SendValue(const GpuProgramParameters::ValueParameter& param, int bufferIndex,
                                   const float data[16])
{
  if (bufferIndex == -2)
    return;
  if (bufferIndex >= 0)
  {
    // A vector writes only its own columns: three columns make 12 bytes and leave the next 4
    // alone, where another member may be packed. The minimum of 1 makes a parameter with 0 columns
    // write 4 bytes.
    const int bytes = param.isMatrix ? 64 : 4 * std::max<int>(param.columns, 1);
    m_Device.GetConstantBuffers().Write(bufferIndex, param.index, data, bytes);
    return;
  }
  ApiLayerGLES& layer = *GetCurrentApiLayerGLES();
  if (param.isMatrix && param.rows == 3)
  {
    // The incoming matrix has four words per column, and GL wants nine packed ones. Words 3, 7 and
    // 11 and the whole last column are left out.
    const float m3[9] = {data[0], data[1], data[2], data[4], data[5], data[6], data[8], data[9], data[10]};
    GLES_CALL(layer, glUniformMatrix3fv)(param.index, 1, GL_FALSE, m3);
  }
  else if (param.isMatrix || param.arraySize != 1)
  {
    GLES_CALL(layer, glUniformMatrix4fv)(param.index, 1, GL_FALSE, data);
  }
  else
  {
    m_UniformCache.SetUniform(param.columns, param.type != kGpuParamFloat, param.index, data);
  }
}

// Lays the entries of a block over values already sent, so it belongs after ApplyProgram for the
// same program: it does not activate the program itself, and plain uniforms go to whichever one is
// in use.
void GlslGpuProgramGLES::ApplyPropertyBlock(const GpuProgramParameters& params, const ShaderPropertyBlock& block)
{
  for (size_t e = 0; e < block.GetEntryCount(); ++e)
  {
    const ShaderPropertyBlock::Entry& entry = block.GetEntry(e);
    // A name given twice counts once, as every lookup of a block finds its
    // first. Built-in entries (a renderer's probes, light-probe light and
    // lightmap place between draws of one pass) go to the program as any
    // other: the pass sent the built-in values of the renderer drawn first.
    bool repeated = false;
    for (size_t earlier = 0; earlier < e && !repeated; ++earlier)
      repeated = block.GetEntry(earlier).nameID == entry.nameID;
    if (repeated)
      continue;
    const float* values = block.GetValues(entry);
    if (entry.textureDimension != 0)
    {
      // The texture's ID is stored in the bytes of the float values, so it is copied out bit for
      // bit and not converted.
      TextureID texture;
      std::memcpy(&texture, values, sizeof(texture));
      // A block naming no texture leaves the pass's own.
      if (texture == 0)
        continue;
      // Goes through all parameters without stopping at a hit: a sampler and its comparison
      // sampler can share one name once the prefix is gone, and both units need the texture.
      for (const GpuProgramParameters::TextureParameter& param : params.GetTextureParams())
        if (param.name == entry.nameID)
        {
          const GfxTextureBinding binding{param.index, param.samplerIndex, texture};
          m_Device.SetTextures(kShaderStageFragment, 1, &binding);
        }
      continue;
    }
    // Still negative after the lookup means a plain uniform; otherwise it is the position in the
    // parameter table's buffers, which has to be translated to the device's own index.
    int constantBuffer = -1;
    const GpuProgramParameters::ValueParameter* param = params.FindValueParam(entry.nameID, constantBuffer);
    // A matrix goes only to a matrix parameter and a float or vector only to
    // a value one: anything else would write unrelated numbers.
    if (param == nullptr || param->isMatrix != (entry.rows == 4))
      continue;
    float data[16] = {};
    // At most one matrix worth of words is sent: two 4x4 matrices make 32 words, and only the
    // first 16 go through. Shorter values leave zeros behind them.
    const size_t words = std::min<size_t>(size_t(entry.rows) * entry.columns * entry.count, 16);
    std::memcpy(data, values, sizeof(float) * words);
    const int bufferIndex =
        constantBuffer < 0 ? -1 : ConstantBufferIndex(params.GetConstantBuffers()[size_t(constantBuffer)]);
    SendValue(*param, bufferIndex, data);
  }
}

// Reads the stream strictly in table order: plain values, values of each constant buffer,
// textures, then storage buffers. Nothing in the stream names a value, so whoever packs it must
// follow the same order and sizes. Returns the position after the last item read, or the start
// unchanged if there is no program.
const uint8_t* GlslGpuProgramGLES::ApplyProgram(const GpuProgramParameters& params, const uint8_t* values)
{
  if (!m_Program)
    return values;
  m_Device.ActivateProgram(*this);
  // Each value: an array or matrix as its word count then the words, else 4 words.
  auto applyValue = [&](const GpuProgramParameters::ValueParameter& param, int bufferIndex) {
    int32_t words = 4;
    if (param.isMatrix || param.arraySize != 1)
    {
      // A 4x4 matrix thus takes 68 bytes: 4 for the count and 64 for its words. The bytes are
      // copied because the stream promises no alignment.
      std::memcpy(&words, values, sizeof(words));
      values += sizeof(words);
    }
    float data[16] = {};
    std::memcpy(data, values, sizeof(float) * size_t(std::min(words, 16)));
    // Advances by the full count even where the copy above was capped: with 32 words, 64 bytes are
    // copied and 128 are passed, which keeps the next value in place.
    values += sizeof(float) * size_t(words);
    SendValue(param, bufferIndex, data);
  };
  for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    applyValue(param, -1);
  for (const GpuProgramParameters::ConstantBuffer& buffer : params.GetConstantBuffers())
  {
    // May be -2 for an unknown buffer. Its values are still run through below, since skipping them
    // would leave the stream position behind.
    const int index = ConstantBufferIndex(buffer);
    for (const GpuProgramParameters::ValueParameter& param : buffer.valueParams)
      applyValue(param, index);
  }
  values = params.BindTextures(m_Device, kShaderStageFragment, values);
  // Storage buffers a material names (a points buffer a vertex stage reads),
  // with their counters when the program names one.
  for (const GpuProgramParameters::BufferParameter& param : params.GetBufferParams())
  {
    ComputeBufferID id = 0;
    std::memcpy(&id, values, sizeof(id));
    // Moved on before the test, so that a buffer that is not bound still uses up its place in the
    // stream.
    values += sizeof(id);
    if (id == 0 || param.index < 0)
      continue;
    m_Device.BindComputeBuffer(id, param.index, false);
    m_Device.BindComputeBufferCounter(id, param.value);
  }
  return values;
}
