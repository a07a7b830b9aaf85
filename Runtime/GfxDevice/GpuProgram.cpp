/*
 * Decides from the leading characters of a shader snippet which program kind it is and whether the
 * current renderer can run it, then has the device build it. The prefix table yields a rule, the
 * rule is tested against the renderer and the capability record, and both the check functions and
 * the creation function act on that one classification. Snippets are therefore judged correctly
 * only once the capability record has been filled. The remaining helpers cut #ifdef blocks out of
 * source text, recognise array parameter names and manage the objects owned by a creation output.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstring>
#include <string_view>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuCaps.h"

namespace
{

constexpr int kRendererNull = 4;
constexpr int kRendererMetal = 16;

// Covers desktop core (17) as well as both ES renderers; the context level tells them apart later.
bool IsGLESRenderer(int renderer) { return renderer == 8 || renderer == 11 || renderer == 17; }

// What a prefix demands of the renderer. Untested is accepted on every renderer but has no program
// kind, so nothing is built for it.
enum class Rule
{
  Never,
  GLES31AEP,
  GLES31,
  GLES3,
  GLES,
  GL3x,
  GL4x,
  Untested,
  Metal,
};

struct PrefixRow
{
  const char* prefix;
  Rule rule;
};

// Tested in this order, so a longer prefix comes before its shorter head.
constexpr PrefixRow kPrefixes[] = {
    {"!!GLSL", Rule::Never},          {"!!GLES31AEP", Rule::GLES31AEP}, {"!!GLES31", Rule::GLES31},
    {"!!GLES3", Rule::GLES3},         {"!!GLES", Rule::GLES},           {"!!GL3x", Rule::GL3x},
    {"!!GL4x", Rule::GL4x},           {"vs_2_0", Rule::Never},          {"vs_3_0", Rule::Never},
    {"ps_2_0", Rule::Never},          {"ps_3_0", Rule::Never},          {"vs_4_0_level_9", Rule::Never},
    {"ps_4_0_level_9", Rule::Never},  {"vs_dx11", Rule::Never},         {"vs_4_0", Rule::Never},
    {"vs_5_0", Rule::Never},          {"ps_dx11", Rule::Never},         {"ps_4_0", Rule::Never},
    {"ps_5_0", Rule::Never},          {"gs_4_0", Rule::Never},          {"gs_5_0", Rule::Never},
    {"hs_5_0", Rule::Never},          {"ds_5_0", Rule::Never},          {"agal_vs", Rule::Untested},
    {"agal_ps", Rule::Untested},      {"metal_vs", Rule::Metal},        {"metal_fs", Rule::Metal},
    {"!!ARBvp1.0", Rule::Never},      {"3.0-!!ARBvp1.0", Rule::Never},  {"!!ARBfp1.0", Rule::Never},
    {"3.0-!!ARBfp1.0", Rule::Never},
};

bool IsUsable(Rule rule, int renderer)
{
  const GpuCaps& caps = GetGpuCaps();
  // Read from the record itself rather than through GetGpuCapsGL, whose pointer may still be null,
  // for instance on Metal.
  const int level = caps.gl.level;
  const bool gles = IsGLESRenderer(renderer);
  switch (rule)
  {
  case Rule::Never: return false;
  // The ES rules accept either an ES level in range or a context that reports the matching
  // compatibility. A desktop context at level 11 thus runs "!!GLES3" only if hasES3Compatibility
  // is set.
  case Rule::GLES31AEP: return gles && (level == kGfxLevelES31Ext || caps.gl.hasES31Compatibility);
  case Rule::GLES31: return gles && (IsGfxLevelBetween(level, 3, 4) || caps.gl.hasES31Compatibility);
  case Rule::GLES3: return gles && (IsGfxLevelBetween(level, 2, 4) || caps.gl.hasES3Compatibility);
  case Rule::GLES: return gles && (IsGfxLevelBetween(level, 1, 4) || caps.gl.hasES2Compatibility);
  case Rule::GL3x: return gles && IsGfxLevelBetween(level, 6, 13);
  case Rule::GL4x: return gles && IsGfxLevelBetween(level, 11, 13);
  case Rule::Untested: return true;
  case Rule::Metal: return renderer == kRendererMetal;
  }
  return false;
}

GpuProgramKind KindOf(Rule rule)
{
  switch (rule)
  {
  case Rule::GLES31AEP:
  case Rule::GLES31:
  case Rule::GLES3:
  case Rule::GLES:
  case Rule::GL3x:
  case Rule::GL4x: return kGpuProgramGLSL;
  case Rule::Metal: return kGpuProgramMetal;
  default: return kGpuProgramNone;
  }
}

} // namespace

// The first matching row decides. With renderer 11 at level 3, "!!GLES3" followed by a newline
// misses the two "!!GLES31" rows, matches the next one, is usable as GLSL, and its text starts
// after those 7 characters.
GpuProgramSnippetClass ClassifyGpuProgramSnippet(const char* snippet, int renderer)
{
  GpuProgramSnippetClass result;
  for (const PrefixRow& row : kPrefixes)
  {
    const size_t length = std::strlen(row.prefix);
    if (std::strncmp(snippet, row.prefix, length) != 0)
      continue;
    result.knownPrefix = true;
    result.usable = IsUsable(row.rule, renderer);
    result.kind = result.usable ? KindOf(row.rule) : kGpuProgramNone;
    // Metal text keeps its prefix; all other kinds get the source behind it.
    result.text = row.rule == Rule::Metal ? snippet : snippet + length;
    break;
  }
  // The null renderer accepts every snippet, but the kind is left alone, so a known GLSL or Metal
  // prefix still builds no program there.
  if (renderer == kRendererNull)
    result.usable = true;
  return result;
}

int CheckGpuProgramSupport(const GfxDevice& device, const char* snippet)
{
  return ClassifyGpuProgramSnippet(snippet, device.GetRenderer()).usable ? 0 : 1;
}

// Returns 0 for usable, 1 for a known prefix this renderer cannot run and 2 for an unknown prefix.
// The null renderer always gets 0.
int CheckGpuProgramText(const GfxDevice& device, const char* snippet)
{
  const GpuProgramSnippetClass snippetClass = ClassifyGpuProgramSnippet(snippet, device.GetRenderer());
  if (!snippetClass.knownPrefix && device.GetRenderer() != kRendererNull)
    return 2;
  return snippetClass.usable ? 0 : 1;
}

GpuProgram* CreateGpuProgramFromSource(GfxDevice& device, const char* snippet, CreateGpuProgramOutput& output)
{
  const GpuProgramSnippetClass snippetClass = ClassifyGpuProgramSnippet(snippet, device.GetRenderer());
  if (snippetClass.kind != kGpuProgramNone)
    return device.BuildGpuProgram(snippetClass.kind, snippetClass.text, output);
  // A recognised prefix without a buildable kind is an expected outcome, so it returns null
  // without logging.
  if (snippetClass.knownPrefix)
    return nullptr;
  // Only the exact text "!!error" counts as the marker for programs that already failed; longer
  // text starting with it falls through to the general message.
  if (std::strcmp(snippet, "!!error") == 0)
    ConsolePrintf("Shader had programs with errors, disabling subshader\n");
  else if (snippet[0] == '\0')
    ErrorString("GpuProgram creation error: empty shader string");
  else
    ErrorString("Failed to create a shader variant (starts with '" + std::string(snippet, strnlen(snippet, 10)) +
                "'). You probably have precompiled shader asset from an old Kyvex version.");
  return nullptr;
}

namespace
{

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }

} // namespace

// Returns the bodies of all "#ifdef name" blocks joined together, and puts the text outside them
// in rest when that is given. For name X, "a\n#ifdef X\nb\n#endif\nc" gives "\nb\n" and leaves
// "a\nc". Since rest is cleared first, it must not be the same string as source.
std::string ExtractIfdefBlock(const char* name, const std::string& source, std::string* rest)
{
  const std::string opener = std::string("#ifdef ") + name;
  std::string result;
  size_t searchFrom = 0;
  size_t previousEnd = 0; // one past the previous block's "#endif"
  bool found = false;
  if (rest != nullptr)
    rest->clear();
  for (;;)
  {
    const size_t start = source.find(opener, searchFrom);
    if (start == std::string::npos)
      break;
    const size_t body = start + opener.size();
    // The name must end at a blank, otherwise searching for FOO would also take the block of
    // FOOBAR.
    if (body >= source.size() || !IsBlank(source[body]))
    {
      searchFrom = body;
      continue;
    }
    size_t cursor = body;
    int depth = 1;
    size_t endif = std::string::npos;
    while (depth > 0)
    {
      endif = source.find("#endif", cursor);
      if (endif == std::string::npos)
        break;
      // "#if" also matches #ifdef and #ifndef but not "#endif", so each nested conditional raises
      // the depth and needs its own "#endif". An #else is not treated specially and stays in the
      // extracted body.
      const size_t nestedIf = source.find("#if", cursor);
      if (nestedIf != std::string::npos && nestedIf < endif)
      {
        ++depth;
        cursor = nestedIf + 3;
      }
      else
      {
        --depth;
        cursor = endif + 6;
      }
    }
    // Blocks already extracted are kept, and the unterminated one ends up in rest with the
    // remaining text.
    if (depth > 0)
      break; // no matching "#endif": the extraction ends here
    result.append(source, body, endif - body);
    if (rest != nullptr)
      rest->append(source, previousEnd, start - previousEnd);
    // Skips the character after "#endif" too, normally its newline, so that no empty line remains
    // in rest. The clamp covers a source that ends right at "#endif".
    previousEnd = std::min(endif + 7, source.size());
    searchFrom = endif + 6;
    found = true;
  }
  if (rest != nullptr)
  {
    if (!found)
      *rest = source;
    else
      rest->append(source, previousEnd, std::string::npos);
  }
  return result;
}

bool IsArrayParameterName(const char* name, size_t length, int arraySize, bool& endsInZeroIndex)
{
  // Requires at least one character before the suffix: "a[0]" qualifies, a bare "[0]" does not.
  endsInZeroIndex = length >= 4 && std::string_view(name, length).ends_with("[0]");
  return endsInZeroIndex || arraySize > 1;
}

CreateGpuProgramOutput::~CreateGpuProgramOutput() { DestroyCreateGpuProgramOutput(*this); }

// Allocated on first request, so a null params means that nobody asked for any. The output keeps
// ownership.
GpuProgramParameters& CreateGpuProgramOutput::GetOrCreateParams()
{
  if (params == nullptr)
    params = new GpuProgramParameters();
  return *params;
}

VertexChannelBindings& CreateGpuProgramOutput::GetOrCreateChannelBindings()
{
  if (channelBindings == nullptr)
    channelBindings = new VertexChannelBindings();
  return *channelBindings;
}

// Resetting the pointers makes a second call harmless, which matters because the destructor calls
// this again after an explicit call. Code that wants to keep one of the objects must null its
// field beforehand.
void DestroyCreateGpuProgramOutput(CreateGpuProgramOutput& output)
{
  delete output.params;
  output.params = nullptr;
  delete output.channelBindings;
  output.channelBindings = nullptr;
}
