#pragma once
// The drawing state scripts set with Material.SetPass: the shader of the
// material whose pass was applied last and the vertex-channel bindings that
// application returned. Immediate mesh draws refuse to draw until a pass
// names a shader; GL.Begin hands the bindings to the device (null: the
// device's default layout).
//
// The bindings belong to the shader's parsed form, so they are only handed
// out while that shader is alive and has not been parsed again since.
//
// Threading: main thread only (written by Material.SetPass, read by the
// Graphics and GL bindings). One per process; never cleared, a later pass
// overwrites it.
class Shader;
struct VertexChannelBindings;
namespace Quillform
{
class RuntimeShader;
}

struct ScriptPassState
{
    int shader = 0;                                      // shader instance ID, 0: none
    const VertexChannelBindings* channels = nullptr;     // null: the pass was not applied
    const Quillform::RuntimeShader* parsed = nullptr;    // the shader's parsed form the bindings belong to
};

ScriptPassState& GetScriptPassState();

// The shader the last pass named, or null when there is none or it is gone.
Shader* GetScriptPassShader();
// The bindings of the last pass; null when none was applied or its shader
// is gone or was parsed again.
const VertexChannelBindings* GetScriptPassChannels();
// Lets a shader that is parsed again or destroyed drop the bindings of the
// last pass when they are its own (they point into its old parsed form).
void InstallScriptPassStateServices();
