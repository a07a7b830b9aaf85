// A tint whose programs do not compile (a misspelt function on both
// versions), falling back to the built-in diffuse shader by its earlier
// name, "Diffuse" (now "Legacy Shaders/Diffuse"): the player draws it lit,
// at the material's _Color.
Shader "Tests/Tint With Old Fallback" {
Properties { _Color ("Tint", Color) = (1,1,1,1) _MainTex ("Picture", 2D) = "white" {} }
SubShader {
 Pass {
  Program "vp" {
   SubProgram "gles3" { Bind "vertex" Vertex "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp vec4 _Color;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = tint(_Color); }
#endif
" }
   SubProgram "gles" { Bind "vertex" Vertex "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragColor = tint(_Color); }
#endif
" }
  }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
Fallback "Diffuse"
}
