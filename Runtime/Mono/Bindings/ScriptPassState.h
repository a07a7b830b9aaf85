#pragma once
// The drawing state scripts set with Material.SetPass: the shader of the
// material whose pass was applied last and the vertex-channel bindings that
// application returned. Immediate mesh draws refuse to draw until a pass
// names a shader; GL.Begin hands the bindings to the device (null: the
// device's default layout).
//
// Threading: main thread only (written by Material.SetPass, read by the
// Graphics and GL bindings). One per process; never cleared, a later pass
// overwrites it.
struct VertexChannelBindings;

struct ScriptPassState
{
    int shader = 0;                                 // shader instance ID, 0: none
    const VertexChannelBindings* channels = nullptr; // null: the pass was not applied
};

ScriptPassState& GetScriptPassState();
