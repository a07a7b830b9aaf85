/*
 * Builds the shader from the inside out: parts gather in the ParseContext until the statement
 * closing their block moves them to an owner. Sub-programs go into the current program, EndProgram
 * files that by type among the pending programs, EndPass moves those and the texture commands into
 * a pass, and EndSubShader moves the passes into the shader. Render settings travel separately, on
 * the state stack, where a block edits its own copy of what it inherits. Begin and End actions
 * must therefore pair up and nest as the grammar calls them.
 */
#include "Runtime/Shaders/Quillform/ParserActions.h"

#include <cstring>
#include <strings.h>

#include "Runtime/Shaders/Quillform/ChannelBindingRules.h"
#include "Runtime/Shaders/Quillform/ParseShaderText.h"

namespace Quillform
{
namespace
{
// Limits of the numbers a sub-program passes to the device tables.
constexpr float kMaxRegisterIndex = 4095;
constexpr float kMaxComponentCount = 4;
constexpr float kMaxTextureIndex = 63;
constexpr float kMaxConstantBufferSize = 65536;
constexpr float kMaxBindIndex = 63;

// The position in this array is the flag's bit number, so the order must match ParsedPropertyFlag.
const char* const kPropertyAttributes[] = {"HideInInspector", "PerRendererData", "NoScaleOffset", "Normal", "HDR",
                                           "Gamma"};

uint32_t AttributeFlag(const std::string& text)
{
  // The match ignores case: "noscaleoffset" is found at index 2 and gives 1 << 2 = 4. Zero means
  // the text is no flag.
  for (uint32_t bit = 0; bit < 6; ++bit)
    if (strcasecmp(text.c_str(), kPropertyAttributes[bit]) == 0)
      return 1u << bit;
  return strcasecmp(text.c_str(), "sRGB") == 0 ? static_cast<uint32_t>(kPropertyGamma) : 0u;
}

// True for a whole number in [minimum, maximum]; otherwise reports the
// program error once per statement.
bool CheckProgramNumber(ParseContext& context, float value, float minimum, float maximum)
{
  // The range test comes first so that the cast to int32_t is only reached with a value it can
  // hold; a NaN fails the comparisons. 3.5 is refused because it truncates to 3, which differs.
  if (value >= minimum && value <= maximum && value == static_cast<float>(static_cast<int32_t>(value)))
    return true;
  context.Error("Shader program had errors");
  return false;
}

// The sub-program that statements change, or null when it is skipped
// (the text is released either way by the caller).
ParsedSubProgram* Current(ParseContext& context)
{
  return context.skipSubProgram ? nullptr : context.currentSubProgram;
}

// False, with a parse error, when one more `what` than `count` passes `limit`.
bool WithinLimit(ParseContext& context, size_t count, int limit, const char* what)
{
  // `count` is what exists already, before the new item. With a limit of 1024, a count of 1023
  // still admits one more and 1024 does not.
  if (count < size_t(limit))
    return true;
  context.ParseError(("too many " + std::string(what) + " (the limit is " + std::to_string(limit) + ")").c_str());
  return false;
}

bool CountPass(ParseContext& context)
{
  // Normal, use and grab passes share this counter, and a refused pass does not raise it.
  if (!WithinLimit(context, size_t(context.passCount), GetShaderPassLimit(), "passes"))
    return false;
  ++context.passCount;
  return true;
}

// Empties the slot as it hands the program over, so the context and the pass never both own it.
ParsedProgram* TakePendingProgram(ParsedProgram*& slot)
{
  ParsedProgram* program = slot;
  slot = nullptr;
  return program;
}
} // namespace

StateColor ToColor(const QfColor& color)
{
  StateColor result;
  for (int i = 0; i < 4; ++i)
    result.components[i] = ToValue(color.components[i]);
  result.property = color.property;
  return result;
}

QfValue PropertyValue(ParseContext& context, char* name)
{
  QfValue value{0.0f, kPropertyNameNotInitialised};
  FastPropertyName::Init(&value.property, name);
  context.ReleaseText(name);
  return value;
}

std::string UpperCase(std::string text)
{
  // Only a to z change; other bytes, including those of UTF-8 sequences, pass through whatever the
  // locale.
  for (char& c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

int32_t TruncateNumber(float number)
{
  // The bounds are written as 2^31 because a float cannot hold INT32_MAX exactly. Casting a number
  // beyond them would be undefined behaviour. Within them 2.9 gives 2 and -2.9 gives -2.
  if (number >= 2147483648.0f)
    return INT32_MAX;
  if (number <= -2147483648.0f)
    return INT32_MIN;
  return static_cast<int32_t>(number);
}

void SetShaderName(ParseContext& context, char* name)
{
  context.shader->name = context.TakeText(name);
  CurrentShaderName() = context.shader->name;
}

bool BeginProperty(ParseContext& context, char* name, char* description)
{
  // Checked before the property is added, so a refusal only has the two texts to release.
  if (!WithinLimit(context, context.properties.size(), GetShaderPropertyLimit(), "properties"))
  {
    context.ReleaseText(description);
    context.ReleaseText(name);
    return false;
  }
  ParsedProperty& property = context.properties.emplace_back();
  property.name = context.TakeText(name);
  property.description = context.TakeText(description);
  // The attributes were gathered before their property existed. Flags fold into bits and the rest
  // are kept as text: [HDR] [Foo] gives flags 16 and the single attribute "Foo".
  for (std::string& attribute : context.attributes)
  {
    const uint32_t flag = AttributeFlag(attribute);
    if (flag != 0)
      property.flags |= flag;
    else
      property.attributes.push_back(std::move(attribute));
  }
  // Without this the next property would inherit these entries, some of them already moved from.
  context.attributes.clear();
  return true;
}

void SetVectorProperty(ParseContext& context, ParsedPropertyType type, const QfVector& value)
{
  // The value setters change the property added last, so BeginProperty must have succeeded first.
  ParsedProperty& property = context.properties.back();
  property.type = type;
  for (int i = 0; i < 4; ++i)
    property.defaultValue[i] = value.components[i];
}

void SetFloatProperty(ParseContext& context, float value)
{
  ParsedProperty& property = context.properties.back();
  property.type = kPropertyFloat;
  property.defaultValue[0] = value;
}

void SetRangeProperty(ParseContext& context, float value, float minimum, float maximum)
{
  ParsedProperty& property = context.properties.back();
  property.type = kPropertyRange;
  // The order value, minimum, maximum is what readers of defaultValue rely on; the fourth element
  // stays 0.
  property.defaultValue[0] = value;
  property.defaultValue[1] = minimum;
  property.defaultValue[2] = maximum;
}

void SetTextureProperty(ParseContext& context, int dimension, char* defaultTexture)
{
  ParsedProperty& property = context.properties.back();
  property.type = kPropertyTexture;
  property.textureDimension = dimension;
  property.defaultTexture = context.TakeText(defaultTexture);
}

void WarnTextureMatrix(ParseContext& context, char* name)
{
  context.Warning("Fixed function texture matrix '" + context.TakeText(name) + "' used; they don't do anything now");
}

void AddDependency(ParseContext& context, char* name, char* shaderName)
{
  std::string first = context.TakeText(name);
  context.shader->dependencies.emplace_back(std::move(first), context.TakeText(shaderName));
}

// The new top is a heap copy of the old one, so a block starts with the inherited settings and its
// changes vanish when it is popped.
void PushState(ParseContext& context) { context.states->Push(new ShaderState(Top(context))); }

// Deletes the popped element, so it may only undo a PushState; the bottom state belongs to the
// parse driver and is not on the heap.
void PopState(ParseContext& context) { delete context.states->Pop(); }

void EndSubShader(ParseContext& context)
{
  auto* subShader = new ParsedSubShader();
  // Tags and LOD live in the sub-shader's own state, so they must be copied out before PopState
  // deletes it.
  subShader->tags = Top(context).tags;
  subShader->lod = Top(context).lod;
  subShader->passes = std::move(context.passes);
  // A moved-from vector has no guaranteed content; clearing it makes sure the next sub-shader
  // starts with no passes.
  context.passes.clear();
  context.shader->subShaders.push_back(subShader);
  PopState(context);
}

bool BeginPass(ParseContext& context)
{
  // Counting first means a refused pass leaves no pushed state behind.
  if (!CountPass(context))
    return false;
  PushState(context);
  // Programs and texture commands collect in the context, so leftovers from before this pass must
  // go or EndPass would attach them to it.
  context.ClearPendingPrograms();
  context.texEnvs.clear();
  return true;
}

void EndPass(ParseContext& context)
{
  auto* pass = new ParserPass();
  // Taken at the end of the pass, so where a setting is given twice the later value is the one
  // stored.
  pass->state = Top(context);
  pass->texEnvs = std::move(context.texEnvs);
  context.texEnvs.clear();
  for (int slot = 0; slot < kProgramSlotCount; ++slot)
    pass->programs[slot] = TakePendingProgram(context.pendingPrograms[slot]);
  context.passes.push_back(pass);
  PopState(context);
}

bool BeginGrabPass(ParseContext& context)
{
  if (!CountPass(context))
    return false;
  // The context holds the grab pass while its body is parsed; it enters the pass list only in
  // EndGrabPass, which keeps text order.
  context.grabPass = new ParserGrabPass();
  return true;
}

void EndGrabPass(ParseContext& context)
{
  context.passes.push_back(context.grabPass);
  // Ownership has moved to the pass list, so the context must forget the pointer.
  context.grabPass = nullptr;
}

bool AddUsePass(ParseContext& context, char* passName)
{
  if (!CountPass(context))
  {
    context.ReleaseText(passName);
    return false;
  }
  auto* pass = new ParserUsePass();
  pass->passName = context.TakeText(passName);
  context.passes.push_back(pass);
  return true;
}

void SetPendingTag(ParseContext& context, char* name, char* value)
{
  // Both texts become tag IDs before they are released. Assigning by key means a tag repeated in
  // the pending set keeps its last value, whereas MergeTags favours what is already there.
  const int32_t nameId = GetShaderTagID(name);
  context.pendingTags[nameId] = GetShaderTagID(value);
  context.ReleaseText(value);
  context.ReleaseText(name);
}

// Merging {1: 7, 2: 9} into {1: 5} gives {1: 5, 2: 9}.
void MergeTags(ShaderTagMap& tags, const ShaderTagMap& pending) { tags.insert(pending.begin(), pending.end()); }

void SetBlend(ParseContext& context, const QfValue& source, const QfValue& destination, const QfValue& sourceAlpha,
              const QfValue& destinationAlpha)
{
  ShaderStateBlock& block = Block(context);
  block.sourceBlend = ToValue(source);
  block.destinationBlend = ToValue(destination);
  block.sourceBlendAlpha = ToValue(sourceAlpha);
  block.destinationBlendAlpha = ToValue(destinationAlpha);
}

void AddChannelBinding(ParseContext& context, VertexChannelBindings& bindings, char* source, int target,
                       bool validate)
{
  // The name has to be looked up before its arena text is released; from here on only the index is
  // used.
  const int32_t sourceIndex = FindChannelSource(source);
  context.ReleaseText(source);
  BindChannel(bindings, sourceIndex, target, validate, *context.errors);
}

void BeginTexEnv(ParseContext& context, char* textureName)
{
  // The record starts with the default combiners, and the other texture actions change the last
  // record, so this must run before them.
  TexEnvRecord& record = context.texEnvs.emplace_back();
  FastPropertyName::Init(&record.textureProperty, textureName);
  context.ReleaseText(textureName);
}

void SetTexEnvConstantColor(ParseContext& context, const QfColor& color)
{
  context.texEnvs.back().constantColor = ToColor(color);
  context.texEnvs.back().hasConstantColor = true;
}

void SetTexEnvMatrix(ParseContext& context, char* name)
{
  // The one matrix name that has an effect. Any other goes to WarnTextureMatrix, which also takes
  // over the text, so it is released once on either path.
  if (std::strcmp(name, "kyvex_LightmapMatrix") == 0)
  {
    context.texEnvs.back().usesLightmapMatrix = true;
    context.ReleaseText(name);
    return;
  }
  WarnTextureMatrix(context, name);
}

uint32_t MakeCombinerCode(int sourceA, int operation, int sourceB, int scale)
{
  // Arguments 5, 0, 4, 1 give 0x01050004, the default alpha combiner. The low three fields are
  // masked to a byte so that an oversized value cannot spill into its neighbour.
  return (static_cast<uint32_t>(scale) << 24) | ((static_cast<uint32_t>(sourceA) & 0xFF) << 16) |
         ((static_cast<uint32_t>(operation) & 0xFF) << 8) | (static_cast<uint32_t>(sourceB) & 0xFF);
}

void EndProgram(ParseContext& context, char* type)
{
  // Indexed by ProgramType, so "fp" lands in slot 2, kProgramFragment. Slot 0 means no match,
  // which is why the search starts at 1.
  static const char* const kTypes[kProgramSlotCount] = {"", "vp", "fp", "gp", "hp", "dp"};
  const std::string typeName = context.TakeText(type);
  ParsedProgram* program = context.currentProgram;
  // Cleared at once because the program is either deleted or moved to a pending slot below.
  context.currentProgram = nullptr;
  int slot = 0;
  for (int i = 1; i < kProgramSlotCount; ++i)
    if (typeName == kTypes[i])
      slot = i;
  if (slot == 0)
  {
    context.Error("Shader program had errors");
    // The ParsedProgram destructor takes the sub-programs along.
    delete program;
    return;
  }
  if (context.pendingPrograms[slot] != nullptr)
  {
    context.Error("Shader program of type '" + typeName + "' already exists");
    // On a duplicate type the later program wins; the earlier one is still owned by the slot and
    // must be freed before it is overwritten.
    delete context.pendingPrograms[slot];
  }
  context.pendingPrograms[slot] = program;
}

void BeginSubProgram(ParseContext& context, char* platform)
{
  // Decided while the platform text is still held. The text may be null, hence the test before
  // releasing it.
  context.skipSubProgram = IsForeignSubProgramPlatform(context.platform, platform);
  if (platform != nullptr)
    context.ReleaseText(platform);
  // A skipped sub-program gets no object; its statements are still parsed, and Current returns
  // null so that they change nothing.
  if (!context.skipSubProgram)
    context.currentSubProgram = new ParsedSubProgram();
}

void EndSubProgram(ParseContext& context)
{
  // Null here means the sub-program was skipped, so nothing is added to the program.
  if (context.currentSubProgram != nullptr)
    context.currentProgram->subPrograms.push_back(context.currentSubProgram);
  context.currentSubProgram = nullptr;
  // Reset so that the skip does not outlast its own block.
  context.skipSubProgram = false;
}

void SetProgramText(ParseContext& context, char* text)
{
  // Assigning to the string copies the characters, so the arena text can be released straight
  // after.
  if (ParsedSubProgram* subProgram = Current(context))
    subProgram->text = text;
  context.ReleaseText(text);
}

void SetProgramKeywords(ParseContext& context)
{
  if (ParsedSubProgram* subProgram = Current(context))
    SetKeywordsFromNames(*subProgram, context.keywordNames);
  // Done for skipped sub-programs too; otherwise their keywords would be added to the next one's.
  context.keywordNames.clear();
}

void AddProgramBinding(ParseContext& context, char* source, int target)
{
  ParsedSubProgram* subProgram = Current(context);
  if (subProgram == nullptr)
  {
    // AddChannelBinding releases the text on the normal path, so the skipped path has to do it
    // here.
    context.ReleaseText(source);
    return;
  }
  AddChannelBinding(context, subProgram->channels, source, target, false);
}

void AddValueParameter(ParseContext& context, ParameterBaseType type, float registerIndex, char* name, float count)
{
  // Taking the text first releases it from the arena before any of the early returns below.
  std::string text = context.TakeText(name);
  ParsedSubProgram* subProgram = Current(context);
  // The || chain stops at the first failure: a skipped sub-program reports nothing, and two bad
  // numbers give one error. Register 4095 passes, 4096 does not.
  if (subProgram == nullptr || !CheckProgramNumber(context, registerIndex, 0, kMaxRegisterIndex) ||
      !CheckProgramNumber(context, count, 1, kMaxComponentCount))
    return;
  ValueParameter parameter{std::move(text), type, static_cast<int32_t>(registerIndex), static_cast<int32_t>(count)};
  // Once a constant buffer has been declared, values belong to the latest one; before that they go
  // to the sub-program itself. Statement order therefore decides the owner.
  auto& list = subProgram->constantBuffers.empty() ? subProgram->values : subProgram->constantBuffers.back().values;
  list.push_back(std::move(parameter));
}

void AddMatrixParameter(ParseContext& context, ParameterBaseType type, float registerIndex, char* name, float rows)
{
  std::string text = context.TakeText(name);
  ParsedSubProgram* subProgram = Current(context);
  if (subProgram == nullptr || !CheckProgramNumber(context, registerIndex, 0, kMaxRegisterIndex) ||
      !CheckProgramNumber(context, rows, 1, kMaxComponentCount))
    return;
  MatrixParameter parameter{std::move(text), type, static_cast<int32_t>(registerIndex), static_cast<int32_t>(rows)};
  // Same owner rule as for values: the latest constant buffer if there is one, else the
  // sub-program.
  auto& list =
      subProgram->constantBuffers.empty() ? subProgram->matrices : subProgram->constantBuffers.back().matrices;
  list.push_back(std::move(parameter));
}

void AddTextureParameter(ParseContext& context, float textureIndex, char* name, int dimension, float samplerIndex)
{
  std::string text = context.TakeText(name);
  ParsedSubProgram* subProgram = Current(context);
  if (subProgram == nullptr)
    return;
  // A negative index is replaced by the number of textures recorded so far, for the sampler as
  // well: with two recorded, both become 2. The checks below still apply, so with 64 recorded the
  // next would get 64 and be refused.
  if (textureIndex < 0)
    textureIndex = samplerIndex = static_cast<float>(subProgram->textures.size());
  if (!CheckProgramNumber(context, textureIndex, 0, kMaxTextureIndex) ||
      !CheckProgramNumber(context, samplerIndex, 0, kMaxTextureIndex))
    return;
  subProgram->textures.push_back(
      {std::move(text), static_cast<int32_t>(textureIndex), static_cast<int32_t>(samplerIndex), dimension});
}

void AddConstantBuffer(ParseContext& context, char* name, float size)
{
  std::string text = context.TakeText(name);
  ParsedSubProgram* subProgram = Current(context);
  if (subProgram == nullptr || !CheckProgramNumber(context, size, 0, kMaxConstantBufferSize))
    return;
  // From here on this buffer is the last in the list, which makes it the target of the value and
  // matrix parameters that follow.
  ConstantBuffer& buffer = subProgram->constantBuffers.emplace_back();
  buffer.name = std::move(text);
  buffer.size = static_cast<int32_t>(size);
}

void AddConstantBufferBinding(ParseContext& context, char* name, float bindIndex)
{
  std::string text = context.TakeText(name);
  ParsedSubProgram* subProgram = Current(context);
  if (subProgram == nullptr || !CheckProgramNumber(context, bindIndex, 0, kMaxBindIndex))
    return;
  subProgram->constantBufferBindings.push_back({std::move(text), static_cast<int32_t>(bindIndex)});
}

void AddBufferParameter(ParseContext& context, float index, char* name)
{
  std::string text = context.TakeText(name);
  ParsedSubProgram* subProgram = Current(context);
  if (subProgram == nullptr || !CheckProgramNumber(context, index, 0, kMaxBindIndex))
    return;
  subProgram->buffers.push_back({std::move(text), static_cast<int32_t>(index)});
}
} // namespace Quillform
