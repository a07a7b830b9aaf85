#pragma once
// What the shader assets need from code that lives above or beside them:
// the current device's renderer, pass application, the script layer's
// remembered SetPass and the materials; and a replacement for the
// Quillform runtime-shader builder, for tests that hand-build their
// runtime shaders. Each owner fills its entries when it registers; tests
// put doubles here. A missing entry means: the real builder parses, the
// current device's renderer (0 without one), Quillform::Pass::Apply,
// nothing remembered, no material to mark.
//
// Threading: filled on the main thread at start-up; read on the main thread.
#include <cstddef>
#include <cstdint>
#include <vector>

class Object;
class Shader;
struct GlobalShaderState;
struct VertexChannelBindings;
template<class T> class PPtr;

namespace Quillform
{
class RuntimeShader;
class PropertySheet;
class ShaderErrors;
struct Pass;
} // namespace Quillform

struct ShaderAssetServices
{
  // Stands in for Quillform::CreateShaderFromText: the runtime shader of `text`, or null when the
  // text does not parse or nothing of it runs on `renderer`. Sets
  // Quillform::CurrentShaderName to the declared name. Fallback and
  // dependency names resolve through FindDependencyShader with
  // `dependencies` and `baked`.
  Quillform::RuntimeShader* (*parseShader)(const char* text, size_t length, std::vector<PPtr<Shader>>& dependencies,
                                           bool baked, Quillform::ShaderErrors& errors, int renderer,
                                           Shader* owner) = nullptr;
  // The renderer type of the current graphics device (m_Renderer).
  int (*currentRenderer)() = nullptr;
  // Quillform::Pass::Apply: sets the pass's programs and states on the
  // device; the channel bindings of a normal pass, null for other passes.
  const VertexChannelBindings* (*applyPass)(Quillform::Pass& pass, uint32_t stateHash,
                                            const Quillform::PropertySheet* sheet, GlobalShaderState& state,
                                            Shader* shader, int passIndex) = nullptr;
  // Forgets the channel bindings remembered with the script layer's last
  // material SetPass when it was made with the shader of this instance ID.
  void (*forgetScriptSetPass)(int shaderInstanceID) = nullptr;
  // Marks a loaded material's state hashes dirty (after a shader reload).
  void (*markMaterialStateHashesDirty)(Object& material) = nullptr;
};

void SetShaderAssetServices(const ShaderAssetServices& services);
const ShaderAssetServices& GetShaderAssetServices();
