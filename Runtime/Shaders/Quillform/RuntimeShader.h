#pragma once
// The runtime form of a Quillform shader: what a Shader asset owns after a
// parse and what materials, the shadow code and the variant warm-up read.
// A RuntimeShader holds its default property values and its sub-shaders in
// order (its own first, then those borrowed from its fallback); each
// sub-shader holds its passes in order. Passes are shared (reference
// counted): a UsePass or a fallback copy holds the same pass.
//
// After the build the shader chooses, per rendering-path group (0..4) and
// under the LOD limit, which sub-shader serves, and reads the queue and the
// batching and projector flags from the active sub-shader's tags.
//
// Threading: main thread only. Pass reference counts are plain integers
// (passes stay on the main thread; their programs are shared).
// Ownership: a RuntimeShader owns its sub-shaders and one reference to its
// default sheet; a sub-shader holds one reference per pass.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Shaders/Quillform/PassRenderState.h"
#include "Runtime/Shaders/Quillform/ShaderTags.h"

class Shader;
template<class T> class PPtr;

namespace Quillform
{
class PropertySheet;
class ShaderErrors;
struct ParsedShader;
struct ParsedSubShader;
class ParserPass;
class ParserGrabPass;
struct SubProgramPlatform;

// What a pass is: a normal pass draws with its programs; a grab pass copies
// the screen; kind 1 is never supported.
enum PassKind : int32_t
{
  kPassNormal = 0,
  kPassUse = 1,
  kPassGrab = 2,
};

// Light modes ("ALWAYS" 0 ... "META" 11).
constexpr int kPassTypeShadowCaster = 8;
constexpr int kPassTypeCount = 12;
constexpr int kRenderPathGroupCount = 5;

struct Pass
{
  PassRenderState state;
  std::string name;
  int32_t kind = kPassNormal;
  int32_t refCount = 1;
  bool needsSoftVegetation = false;
  ShaderTagMap tags;
  int32_t grabTextureName = -1; // -1: the default grab texture
  PassPropertySet propertySet;

  void Retain() { ++refCount; }
  void Release();
  int GetLightMode() const { return state.lightMode; }

  // Sets the light-mode index and the soft-vegetation flag from the tags.
  void ResolveLightMode();
  // Whether the pass can run on the device (programs, blend capabilities,
  // grab support).
  bool IsSupported() const;
  // Draws with the pass: the channel bindings of a normal pass; a grab pass
  // copies the screen into a pooled texture and publishes it.
  const VertexChannelBindings* Apply(int32_t key, const PropertySheet* sheet, GlobalShaderState& global,
                                     Shader* shader);
};

struct SubShader
{
  SubShader() = default;
  SubShader(const SubShader&) = delete;
  SubShader& operator=(const SubShader&) = delete;
  ~SubShader();

  std::vector<Pass*> passes; // one reference each
  int32_t validPassCount = 0;
  ShaderTagMap tags;
  int32_t lod = 0;
  int32_t pathMask = 0; // bit per rendering-path group served
  bool hasForwardAdd = false;
  bool forwardAddShadows = false;
  bool lit = false;
  bool castShadows = true;
  int32_t shadowCasterPass = -1;
  int32_t queue = -1; // -1: the shader's

  int GetPassCount() const { return static_cast<int>(passes.size()); }
  // A sub-shader sharing `source`'s passes (a fallback's).
  static SubShader* CopyForFallback(const SubShader& source);
  void AppendPassesNamed(const std::string& name, std::vector<Pass*>& out) const;
  // Drops unsupported passes (with the other passes of their light-mode
  // group); false when the sub-shader is unusable.
  bool RemoveUnsupportedPasses();
  void UpdateSummary();
  int FindShadowCasterPass() const;
};

// The named dependencies of a shader ("BaseMapShader" -> a shader name).
using NamedDependencies = std::vector<std::pair<std::string, std::string>>;

class RuntimeShader
{
public:
  RuntimeShader();
  RuntimeShader(const RuntimeShader&) = delete;
  RuntimeShader& operator=(const RuntimeShader&) = delete;
  ~RuntimeShader();

  // Unique among all runtime shaders the process makes: a material tells the
  // shader it built its sheet from by this, never by address (a re-parse may
  // be given the freed address of the shader it replaces).
  const uint64_t serial;
  std::vector<SubShader*> subShaders;
  int32_t pathSubShader[kRenderPathGroupCount] = {-1, -1, -1, -1, -1};
  int32_t activeSubShader = 0;
  int32_t queue = 2000;
  int32_t maximumLOD = -1; // -1: the global maximum LOD applies
  int32_t ignoreProjector = 0;
  int32_t disableBatching = 0; // 0 no, 1 always, 2 while LOD-fading
  bool lit = false;
  std::vector<int32_t> stateProperties;
  PropertySheet* defaultProperties = nullptr;
  std::string customEditor;
  std::string fallback;
  NamedDependencies dependencies;

  int GetSubShaderCount() const { return static_cast<int>(subShaders.size()); }
  SubShader& GetSubShader(int index) const { return *subShaders[index]; }
  // Null when the shader has no sub-shaders.
  SubShader* GetActiveSubShader() const;

  void UpdateActiveSubShader();
  void SetMaximumLOD(int lod);
  // Shader names resolve through FindDependencyShader: only among
  // `dependencies` in list mode, else by name (found shaders are listed).
  void ResolveFallback(std::vector<PPtr<Shader>>& dependencies, bool listMode);
  // A pass borrowed from `lender` (its fallback's, a UsePass) reads its
  // render state (blend factors, depth writes, ...) from properties; those
  // this shader declares none of take the lender's defaults, as the pass
  // draws in its own shader: read as 0 they would blend it away to black.
  void AdoptStateDefaults(const RuntimeShader& lender, const Pass& pass);
  void ResolveDependencies(std::vector<PPtr<Shader>>& dependencies, bool listMode);
  void RemoveEmptySubShaders();
  void PrecomputeDeviceStates(int32_t key, const PropertySheet* sheet, const PropertySheet* global);
  int GetTag(int tag, bool activeOnly) const;
  int GetSubShaderQueue(int index) const;
  PropertySheet* CreatePropertySheet() const;
  static const std::string* FindDependency(const NamedDependencies& list, const std::string& name);
};

// "Geometry+1" 2001, "transparent-10" 2990; the sum clamps to the int range.
bool ParseQueueName(const char* text, int& value);

// The builder: the runtime shader of `text`, or null (errors in `errors`).
// The parsed shader comes back in `parsedShader` whenever parsing succeeded
// (the caller destroys it).
RuntimeShader* CreateShaderFromText(const char* text, size_t length, std::vector<PPtr<Shader>>& dependencies,
                                    bool listMode, ParsedShader*& parsedShader, ShaderErrors& errors,
                                    const SubProgramPlatform& platform, Shader* shader);
RuntimeShader* BuildRuntimeShader(const ParsedShader& parsed, std::vector<PPtr<Shader>>& dependencies, bool listMode,
                                  ShaderErrors& errors, Shader* shader);

// The global maximum LOD (0x7FFFFFFF after InitializeGraphics).
int GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(int lod);

// The shader graphics state (the default texture environments and the
// global maximum LOD): done once until CleanupGraphics.
void InitializeGraphics();
void CleanupGraphics();
bool IsGraphicsInitialized();
} // namespace Quillform
