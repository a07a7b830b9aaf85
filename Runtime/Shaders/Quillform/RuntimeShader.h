#pragma once
// The runtime form of a Quillform shader: what a Shader asset owns after a
// parse and what materials, the shadow code and the variant warm-up read.
// A RuntimeShader holds its sub-shaders in order (its own first, then those
// taken from its fallback); each sub-shader holds its passes in order.
// The runtime-shader builder fills these records; this header holds the
// records and the rules that only read or prune them.
//
// Threading: main thread only.
// Ownership: a RuntimeShader owns its sub-shaders and their passes; the
// property defaults sheet is owned by the builder's code (not freed here).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Shaders/Quillform/ShaderTags.h"

namespace Quillform
{
class PropertySheet;

// What a pass is: a normal pass draws with its programs; a grab pass copies
// the screen; other kinds are special passes that are never drawn alone.
enum PassKind : int32_t
{
  kPassNormal = 0,
  kPassUse = 1,
  kPassGrab = 2,
};

// Pass types: the "LIGHTMODE" names "ALWAYS" (0) ... "META" (11).
constexpr int kPassTypeShadowCaster = 8;
constexpr int kPassTypeCount = 12;

struct Pass
{
  ShaderTagMap tags;               // tag name ID -> value ID; ID 0 is "LIGHTMODE"
  int32_t passType = 0;            // 0..11
  int32_t kind = kPassNormal;
  bool programsValid = true;       // every GPU program of the pass came out valid
};

struct SubShader
{
  std::vector<std::unique_ptr<Pass>> passes;
  int32_t lod = 0;
  ShaderTagMap tags;
  bool hasShadowCaster = false;
  int32_t shadowCasterIndex = -1;  // the pass index; negative when it comes from elsewhere

  int GetPassCount() const { return static_cast<int>(passes.size()); }
  bool AllProgramsValid() const;
};

// The named dependencies of a shader ("BaseMapShader" -> a shader name).
using NamedDependencies = std::vector<std::pair<std::string, std::string>>;

class RuntimeShader
{
public:
  std::vector<std::unique_ptr<SubShader>> subShaders;
  int32_t activeSubShader = 0;
  int32_t maximumLOD = -1;         // -1: the global maximum LOD applies
  PropertySheet* propertyDefaults = nullptr;
  NamedDependencies dependencies;

  int GetSubShaderCount() const { return static_cast<int>(subShaders.size()); }
  SubShader& GetSubShader(int index) const { return *subShaders[index]; }
  SubShader& GetActiveSubShader() const { return *subShaders[activeSubShader]; }

  // The first sub-shader, in order, with at least one pass and a LOD within
  // the shader's maximum (the global one when the shader's is -1); 0 when
  // none qualifies.
  void ChooseActiveSubShader();
  // Drops every sub-shader with a pass whose programs are not all valid;
  // answers whether any sub-shader is left (the active one is chosen again).
  bool RemoveFailedSubShaders();
  // 0 none; 1 the active sub-shader's "DisableBatching" tag is "true";
  // 2 it is "LodFading".
  int GetBatchingMode() const;
};

// The global maximum LOD (0x7FFFFFFF after InitializeGraphics).
int GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(int lod);

// The shader graphics state: done once (a flag) until CleanupGraphics.
void InitializeGraphics();
void CleanupGraphics();
bool IsGraphicsInitialized();
} // namespace Quillform
