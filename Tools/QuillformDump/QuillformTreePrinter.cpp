/*
 * Walks a parsed shader from the top down and writes it as indented text: properties, then each
 * subshader with its tags and passes, then the closing declarations. PrintPass branches on the
 * kind of pass, and only a normal pass goes on to PrintState and PrintSubProgram. ValueText and
 * ColorText are the shared leaves that turn a state value into text, whether it is a number or
 * bound to a property. The error list is printed by a separate call, so it can be shown when there
 * is no tree.
 */
#include "Tools/QuillformDump/QuillformTreePrinter.h"

#include <string>

using namespace Quillform;

namespace
{
// A value bound to a property prints as the property's name in square brackets, so it can't be
// taken for a number; a plain one prints with %g, so 1.0 shows as 1 and 0.5 as 0.5.
std::string ValueText(const PassStateValue& value)
{
  if (value.IsProperty())
    return std::string("[") + FastPropertyName::GetName(value.property) + "]";
  char text[32];
  std::snprintf(text, sizeof text, "%g", value.value);
  return text;
}

std::string ColorText(const StateColor& color)
{
  // A property for the whole colour is used before the components are looked at. Without one, each
  // component can still have its own, as in (1, [_Glow], 0, 1).
  if (color.property != kPropertyNameNotInitialised)
    return std::string("[") + FastPropertyName::GetName(color.property) + "]";
  return "(" + ValueText(color.components[0]) + ", " + ValueText(color.components[1]) + ", " +
         ValueText(color.components[2]) + ", " + ValueText(color.components[3]) + ")";
}

void PrintTags(FILE* out, const char* indent, const ShaderTagMap& tags)
{
  for (const auto& [name, value] : tags)
    std::fprintf(out, "%sTag \"%s\" = \"%s\"\n", indent, GetShaderTagName(name), GetShaderTagName(value));
}

// The label is joined to the word Stencil: an empty one gives plain Stencil, Front and Back give
// StencilFront and StencilBack.
void PrintStencilFace(FILE* out, const char* label, const StencilFaceState& face)
{
  std::fprintf(out, "      Stencil%s pass %s fail %s zfail %s comp %s\n", label, ValueText(face.pass).c_str(),
               ValueText(face.fail).c_str(), ValueText(face.depthFail).c_str(), ValueText(face.comparison).c_str());
}

// Everything but the name's tags and the channel bindings is printed unconditionally, defaults
// included, so the dumps of two passes line up for comparison. Fields passed straight to %d are
// plain numbers with no property binding.
void PrintState(FILE* out, const ShaderState& state)
{
  const ShaderStateBlock& b = state.block;
  std::fprintf(out, "      Name \"%s\" LOD %d\n", state.name.c_str(), state.lod);
  PrintTags(out, "      ", state.tags);
  std::fprintf(out, "      ZTest %s ZWrite %s Cull %s ColorMask %s AlphaToMask %s\n", ValueText(b.depthComparison).c_str(),
               ValueText(b.depthWrite).c_str(), ValueText(b.cullMode).c_str(), ValueText(b.colorWriteMask).c_str(),
               ValueText(b.alphaToMask).c_str());
  std::fprintf(out, "      AlphaTest %d %s Offset %s %s\n", b.alphaTestComparison, ValueText(b.alphaTestReference).c_str(),
               ValueText(b.offsetFactor).c_str(), ValueText(b.offsetUnits).c_str());
  std::fprintf(out, "      Blend %s %s %s %s BlendOp %s %s\n", ValueText(b.sourceBlend).c_str(),
               ValueText(b.destinationBlend).c_str(), ValueText(b.sourceBlendAlpha).c_str(),
               ValueText(b.destinationBlendAlpha).c_str(), ValueText(b.blendOperation).c_str(),
               ValueText(b.blendOperationAlpha).c_str());
  std::fprintf(out, "      Color %s Lighting %d SeparateSpecular %d ColorMaterial %d GpuProgramID %d\n",
               ColorText(b.color).c_str(), b.lighting, b.separateSpecular, b.colorMaterialMode, b.gpuProgramID);
  std::fprintf(out, "      Material diffuse %s ambient %s specular %s emission %s shininess %s\n",
               ColorText(b.materialDiffuse).c_str(), ColorText(b.materialAmbient).c_str(),
               ColorText(b.materialSpecular).c_str(), ColorText(b.materialEmission).c_str(),
               ValueText(b.shininess).c_str());
  PrintStencilFace(out, "", b.stencil);
  PrintStencilFace(out, "Front", b.stencilFront);
  PrintStencilFace(out, "Back", b.stencilBack);
  std::fprintf(out, "      Stencil read %s write %s ref %s\n", ValueText(b.stencilReadMask).c_str(),
               ValueText(b.stencilWriteMask).c_str(), ValueText(b.stencilReference).c_str());
  std::fprintf(out, "      Fog mode %d start %s end %s density %s color %s\n", b.fogMode, ValueText(b.fogStart).c_str(),
               ValueText(b.fogEnd).c_str(), ValueText(b.fogDensity).c_str(), ColorText(b.fogColor).c_str());
  // The table is indexed by target and holds the source, -1 meaning unbound: targets[2] equal to 0
  // prints source 0 -> target 2.
  for (int target = 0; target < kChannelTargetCount; ++target)
    if (b.channels.targets[target] != -1)
      std::fprintf(out, "      Bind source %d -> target %d\n", b.channels.targets[target], target);
}

void PrintSubProgram(FILE* out, const ParsedSubProgram& sub)
{
  // The program text is shown by size alone. The high keyword word comes first and each is padded
  // to 16 digits, so the two read as one 32-digit hex number with keyword bit 0 at the far right.
  std::fprintf(out, "        SubProgram text %zu bytes, keywords %016llx%016llx\n", sub.text.size(),
               static_cast<unsigned long long>(sub.keywords.words[1]),
               static_cast<unsigned long long>(sub.keywords.words[0]));
  for (const ValueParameter& p : sub.values)
    std::fprintf(out, "          Value %s type %d register %d count %d\n", p.name.c_str(), p.baseType, p.registerIndex,
                 p.componentCount);
  for (const MatrixParameter& p : sub.matrices)
    std::fprintf(out, "          Matrix %s type %d register %d rows %d\n", p.name.c_str(), p.baseType, p.registerIndex,
                 p.rowCount);
  for (const TextureParameter& p : sub.textures)
    std::fprintf(out, "          Texture %s index %d sampler %d dimension %d\n", p.name.c_str(), p.textureIndex,
                 p.samplerIndex, p.dimension);
  for (const BufferParameter& p : sub.buffers)
    std::fprintf(out, "          Buffer %s index %d\n", p.name.c_str(), p.index);
  // The members of a constant buffer are counted, not listed.
  for (const ConstantBuffer& cb : sub.constantBuffers)
    std::fprintf(out, "          ConstBuffer %s size %d values %zu matrices %zu\n", cb.name.c_str(), cb.size,
                 cb.values.size(), cb.matrices.size());
  for (const ConstantBufferBinding& b : sub.constantBufferBindings)
    std::fprintf(out, "          BindCB %s %d\n", b.name.c_str(), b.bindIndex);
}

void PrintPass(FILE* out, size_t index, const ParserBasePass& base)
{
  // Indexed by slot; slot 0 has no name because the loop over programs starts at 1.
  static const char* const kProgramNames[kProgramSlotCount] = {"", "vp", "fp", "gp", "hp", "dp"};
  // The kind tells which derived type the reference really has, so each cast depends on its case.
  // Use and grab passes return there; the normal one breaks out to the code below.
  switch (base.GetKind())
  {
  case kParserPassUse:
    std::fprintf(out, "    Pass %zu (use) \"%s\"\n", index, static_cast<const ParserUsePass&>(base).passName.c_str());
    return;
  case kParserPassGrab:
  {
    const auto& grab = static_cast<const ParserGrabPass&>(base);
    std::fprintf(out, "    Pass %zu (grab) name \"%s\" texture \"%s\"\n", index, grab.name.c_str(),
                 grab.textureName.c_str());
    PrintTags(out, "      ", grab.tags);
    return;
  }
  case kParserPassNormal:
    break;
  }
  const auto& pass = static_cast<const ParserPass&>(base);
  std::fprintf(out, "    Pass %zu (normal)\n", index);
  PrintState(out, pass.state);
  for (const TexEnvRecord& texEnv : pass.texEnvs)
    std::fprintf(out, "      SetTexture [%s] combine 0x%08x 0x%08x constant %s%s%s\n",
                 FastPropertyName::GetName(texEnv.textureProperty), texEnv.colorCombiner, texEnv.alphaCombiner,
                 ColorText(texEnv.constantColor).c_str(), texEnv.hasConstantColor ? " (set)" : "",
                 texEnv.usesLightmapMatrix ? " lightmap-matrix" : "");
  for (int slot = 1; slot < kProgramSlotCount; ++slot)
  {
    // A null slot means the pass has no program of that sort.
    if (pass.programs[slot] == nullptr)
      continue;
    std::fprintf(out, "      Program \"%s\" (%zu sub-programs)\n", kProgramNames[slot],
                 pass.programs[slot]->subPrograms.size());
    for (const ParsedSubProgram* sub : pass.programs[slot]->subPrograms)
      PrintSubProgram(out, *sub);
  }
}
} // namespace

void PrintParsedShader(FILE* out, const ParsedShader& shader)
{
  std::fprintf(out, "Shader \"%s\"\n", shader.name.c_str());
  for (const ParsedProperty& p : shader.properties)
  {
    // No newline yet: the texture default and the attributes go on the same line, which ends after
    // them.
    std::fprintf(out, "  Property %s \"%s\" type %d flags 0x%x default (%g, %g, %g, %g)", p.name.c_str(),
                 p.description.c_str(), p.type, p.flags, p.defaultValue[0], p.defaultValue[1], p.defaultValue[2],
                 p.defaultValue[3]);
    if (p.type == kPropertyTexture)
      std::fprintf(out, " texture \"%s\" dimension %d", p.defaultTexture.c_str(), p.textureDimension);
    for (const std::string& attribute : p.attributes)
      std::fprintf(out, " [%s]", attribute.c_str());
    std::fprintf(out, "\n");
  }
  for (size_t i = 0; i < shader.subShaders.size(); ++i)
  {
    const ParsedSubShader& sub = *shader.subShaders[i];
    std::fprintf(out, "  SubShader %zu LOD %d\n", i, sub.lod);
    PrintTags(out, "    ", sub.tags);
    for (size_t p = 0; p < sub.passes.size(); ++p)
      PrintPass(out, p, *sub.passes[p]);
  }
  // An explicit off is shown even with an empty name, as Fallback "" (off); a shader with neither
  // prints nothing.
  if (!shader.fallback.empty() || shader.fallbackOff)
    std::fprintf(out, "  Fallback \"%s\"%s\n", shader.fallback.c_str(), shader.fallbackOff ? " (off)" : "");
  if (!shader.customEditor.empty())
    std::fprintf(out, "  CustomEditor \"%s\"\n", shader.customEditor.c_str());
  for (const auto& [name, target] : shader.dependencies)
    std::fprintf(out, "  Dependency \"%s\" = \"%s\"\n", name.c_str(), target.c_str());
}

void PrintShaderErrors(FILE* out, const ShaderErrors& errors, const std::function<std::string(int line)>& place)
{
  for (const ShaderError& error : errors.GetErrors())
  {
    // An empty std::function tests false, which is how the default argument selects the plain
    // "line N".
    const std::string where = place ? place(error.line) : "line " + std::to_string(error.line);
    std::fprintf(out, "(%s) %s%s\n", where.c_str(), error.warning ? "warning: " : "", error.message.c_str());
  }
}
