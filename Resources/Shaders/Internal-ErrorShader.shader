Shader "Hidden/InternalErrorShader" {
SubShader {
 Pass {
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Matrix 0 [glstate_matrix_mvp] "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
#version 300 es
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Matrix 0 [glstate_matrix_mvp] "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
