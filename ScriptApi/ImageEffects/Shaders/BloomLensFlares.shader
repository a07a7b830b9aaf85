Shader "Hidden/Bloom Lens Flares" {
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
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _TintA;
uniform highp vec4 _TintB;
uniform highp vec4 _TintC;
uniform highp vec4 _TintD;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // four ghosts mirrored through the centre at growing scales, each tinted
  highp vec2 d = uv - 0.5;
  _glesFragColor = texture(_MainTex, 0.5 - d * 0.5) * _TintA + texture(_MainTex, 0.5 - d * 0.8) * _TintB +
                   texture(_MainTex, 0.5 - d * 1.6) * _TintC + texture(_MainTex, 0.5 - d * 2.5) * _TintD;
}
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
varying highp vec2 uv;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _TintA;
uniform highp vec4 _TintB;
uniform highp vec4 _TintC;
uniform highp vec4 _TintD;
varying highp vec2 uv;
void main() {
  // four ghosts mirrored through the centre at growing scales, each tinted
  highp vec2 d = uv - 0.5;
  gl_FragColor = texture2D(_MainTex, 0.5 - d * 0.5) * _TintA + texture2D(_MainTex, 0.5 - d * 0.8) * _TintB +
                   texture2D(_MainTex, 0.5 - d * 1.6) * _TintC + texture2D(_MainTex, 0.5 - d * 2.5) * _TintD;
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
