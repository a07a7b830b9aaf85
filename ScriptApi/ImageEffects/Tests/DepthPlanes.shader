Shader "Hidden/Depth Planes" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp sampler2D _MainTex;
uniform highp vec4 _Depths;
in highp vec2 uv;
out highp vec4 _glesFragColor;
void main() {
  // two depth planes: the left half at _Depths.x, the right half at _Depths.y
  _glesFragColor = vec4(vec3(uv.x < 0.5 ? _Depths.x : _Depths.y), 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
 Pass { ZTest Always Cull Off ZWrite Off 
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp sampler2D _MainTex;
uniform highp vec4 _Depths;
in highp vec2 uv;
out highp vec4 _glesFragColor;
void main() {
  // three depth planes: the left third at _Depths.x, the middle one at _Depths.y, the right one at _Depths.z
  _glesFragColor = vec4(vec3(uv.x < 1.0 / 3.0 ? _Depths.x : uv.x < 2.0 / 3.0 ? _Depths.y : _Depths.z), 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
