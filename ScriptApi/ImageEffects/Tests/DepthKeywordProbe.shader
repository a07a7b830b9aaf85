Shader "Hidden/Water Depth Keyword Probe" {
SubShader {
 Pass { Cull Off
  Program "vp" {
   SubProgram "gles3" { Keywords { "TILED_WATER_DEPTH_ON" } Bind "vertex" Vertex "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(1.0, 0.0, 0.0, 1.0); }
#endif
" }
   SubProgram "gles3" { Keywords { "TILED_WATER_DEPTH_OFF" } Bind "vertex" Vertex "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
" }
  }
  Program "fp" {
   SubProgram "gles3" { Keywords { "TILED_WATER_DEPTH_ON" } "!!GLES3" }
   SubProgram "gles3" { Keywords { "TILED_WATER_DEPTH_OFF" } "!!GLES3" }
  }
 }
}
}
