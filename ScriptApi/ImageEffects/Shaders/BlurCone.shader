Shader "Hidden/Blur Effect Cone Taps" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 Bind "texcoord1" TexCoord1 Bind "texcoord2" TexCoord2 Bind "texcoord3" TexCoord3 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
in highp vec4 _glesMultiTexCoord2;
in highp vec4 _glesMultiTexCoord3;
out highp vec2 uv;
out highp vec2 uv1;
out highp vec2 uv2;
out highp vec2 uv3;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
  uv1 = _glesMultiTexCoord1.xy;
  uv2 = _glesMultiTexCoord2.xy;
  uv3 = _glesMultiTexCoord3.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp sampler2D _MainTex;
in highp vec2 uv1;
in highp vec2 uv2;
in highp vec2 uv3;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  _glesFragColor = (texture(_MainTex, uv) + texture(_MainTex, uv1) + texture(_MainTex, uv2) + texture(_MainTex, uv3)) * 0.25;
}
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 Bind "texcoord1" TexCoord1 Bind "texcoord2" TexCoord2 Bind "texcoord3" TexCoord3 "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec4 _glesMultiTexCoord1;
attribute highp vec4 _glesMultiTexCoord2;
attribute highp vec4 _glesMultiTexCoord3;
varying highp vec2 uv;
varying highp vec2 uv1;
varying highp vec2 uv2;
varying highp vec2 uv3;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
  uv1 = _glesMultiTexCoord1.xy;
  uv2 = _glesMultiTexCoord2.xy;
  uv3 = _glesMultiTexCoord3.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp sampler2D _MainTex;
varying highp vec2 uv1;
varying highp vec2 uv2;
varying highp vec2 uv3;
varying highp vec2 uv;
void main() {
  gl_FragColor = (texture2D(_MainTex, uv) + texture2D(_MainTex, uv1) + texture2D(_MainTex, uv2) + texture2D(_MainTex, uv3)) * 0.25;
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
