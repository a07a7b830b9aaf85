#pragma once
// Shader: the asset that carries one shader in the Quillform language. Its
// text is the TextAsset's script; a parse turns it into a runtime shader,
// which the Shader owns and rebuilds when its text changes, after loading
// and after the device lost its resources. A shader whose text yields
// nothing usable falls back to the default runtime shader: the runtime
// shader of the built-in error shader ("Internal-ErrorShader.shader"),
// shared by every such shader and owned by this module, not by the error
// shader. Shaders whose GPU programs fail while drawing are queued by the
// pass runtime and pruned or reset after the camera or frame.
//
// When the error shader cannot be loaded there is no default runtime
// shader, and a shader that falls back has no runtime shader at all: it
// then reports IsSupported false, active sub-shader -1, no shadow-caster
// pass, batching not disabled, no sub-shader with a tag, no dependency.
//
// Threading: main thread, except construction for a loading thread and
// AwakeAfterLoadThreaded, which touch only the shader itself. The queues,
// the built-in shaders and the default runtime shader are main-thread
// state without locks.
// Ownership: a Shader owns its runtime shader unless it is the default one.
#include <string>
#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TextAsset.h"

namespace Quillform
{
class RuntimeShader;
struct Pass;
} // namespace Quillform

class Shader : public TextAsset
{
public:
  static constexpr int kClassID = 48;

  Shader(MemLabelIdentifier label, int mode);
  ~Shader() override;
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS

  void CleanupBeforeDestroy() override;
  void AwakeAfterLoad(int mode) override;
  void AwakeAfterLoadThreaded() override;
  // The name the Quillform text declares (empty before a parse reached it).
  const char* GetName() const override { return m_ParsedName.c_str(); }
  // Stores the text, parses it and answers IsSupported.
  bool SetScript(const std::string& text, bool flag) override;
  const std::string& GetScriptClassName() const override { return m_ParsedName; }
  const std::string& GetScriptName() const { return m_ParsedName; }

  // Queries of the runtime shader (see the header comment for a shader
  // without one).
  bool IsSupported() const;
  int GetActiveSubShaderIndex() const;
  // The shadow-caster pass of sub-shader `subShader` and its index in
  // `passIndex`; null when the sub-shader does not cast shadows. A
  // sub-shader without a caster pass of its own casts with the shader's
  // first one (a fallback's, typically), index within its own sub-shader.
  Quillform::Pass* GetShadowCasterPass(int subShader, int& passIndex) const;
  bool IsBatchingDisabled(float lodFade) const;
  // The first sub-shader whose tags map `tag` to `value`, or -1.
  int GetSubShaderWithTagValue(int tag, int value) const;
  // The shader the runtime shader's named dependency `name` resolves to.
  Shader* GetDependency(const std::string& name);
  Quillform::RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
  // Changes the runtime shader's maximum LOD and chooses its active
  // sub-shader again; the current value changes nothing.
  void SetMaximumLOD(int lod);
  static int GetGlobalMaximumLOD();

  const std::vector<PPtr<Shader>>& GetDependencies() const { return m_Dependencies; }
  bool IsShaderBaked() const { return m_ShaderIsBaked; }
  void SetShaderBaked(bool baked) { m_ShaderIsBaked = baked; }
  bool IsParsePending() const { return m_ParsePending; }
  // True while its own text is being built: a fallback, UsePass or
  // dependency that leads back to it finds nothing (no endless recursion).
  bool IsUnderConstruction() const { return m_UnderConstruction; }

  // Builds the runtime shader from `text` (falling back as the header says),
  // then PostParseSetup chooses the active sub-shader and finds the first
  // shadow-caster pass of all sub-shaders.
  void Parse(const char* text, size_t length);
  void PostParseSetup();
  // Parses a shader whose parse is pending (a dependency needed before its
  // own awake), keeping the name of the shader being parsed around it.
  static void EnsureParsed(Shader& shader);

  // The built-in error shader (its runtime shader becomes the default one)
  // and clear shader; null, and asked again next time, when missing.
  static Shader* GetDefault();
  static Shader* GetClearShader();
  static void LoadDefaultShaders();
  static Quillform::RuntimeShader* GetDefaultRuntimeShader();

  // Called by the pass runtime for a shader whose programs failed: reset it
  // to the default runtime shader, or drop its failed sub-shaders.
  static void QueueForDefaultShader(const Shader* shader);
  static void QueueForSubShaderCheck(const Shader* shader);
  // After every camera and once per frame: the check queue, then the reset queue.
  static void ProcessQueuedShaders();
  // After the device lost its resources: every shader but the error shader
  // is parsed again and every material recomputes its state hashes.
  static void ReloadAllShaders();
  // Engine shutdown: frees the default runtime shader and the queues.
  static void CleanupShaders();

  static void RegisterClass();

private:
  void ReleaseRuntimeShader();
  void ForgetScriptSetPass() const;
  void ClearShadowCasterCache();

  Quillform::RuntimeShader* m_RuntimeShader = nullptr;
  // The first pass tagged LightMode ShadowCaster over all sub-shaders, in
  // order, and its index within its sub-shader; a pass of m_RuntimeShader,
  // not owned: cleared whenever the runtime shader changes.
  Quillform::Pass* m_ShadowCasterPass = nullptr;
  int m_ShadowCasterPassIndex = 0;
  bool m_UnderConstruction = false; // its text is being built: references to it are not found
  std::string m_ParsedName;
  std::vector<PPtr<Shader>> m_Dependencies;
  bool m_ShaderIsBaked = false; // names resolve only among m_Dependencies
  bool m_ParsePending = false;
};

// The built-in error shader's resource name, and the clear shader's.
constexpr const char* kErrorShaderResourceName = "Internal-ErrorShader.shader";
constexpr const char* kClearShaderResourceName = "Internal-Clear.shader";
