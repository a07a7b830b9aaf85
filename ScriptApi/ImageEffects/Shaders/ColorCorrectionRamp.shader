Shader "Hidden/Color Correction Ramp" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _RampTex ("Ramp", 2D) = "white" {} }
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
uniform lowp sampler2D _RampTex;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  lowp vec4 c = texture(_MainTex, uv);
  _glesFragColor = vec4(texture(_RampTex, vec2(c.r, 0.5)).r, texture(_RampTex, vec2(c.g, 0.5)).g,
                        texture(_RampTex, vec2(c.b, 0.5)).b, c.a);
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
uniform lowp sampler2D _RampTex;
varying highp vec2 uv;
void main() {
  lowp vec4 c = texture2D(_MainTex, uv);
  gl_FragColor = vec4(texture2D(_RampTex, vec2(c.r, 0.5)).r, texture2D(_RampTex, vec2(c.g, 0.5)).g,
                        texture2D(_RampTex, vec2(c.b, 0.5)).b, c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
