Shader "Hidden/Sepia Tone Effect" {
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
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  lowp vec4 original = texture(_MainTex, uv);
  highp float luminance = dot(original.rgb, kLuma);
  _glesFragColor = vec4(clamp(vec3(luminance) + vec3(0.191, -0.054, -0.221), 0.0, 1.0), original.a);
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
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
varying highp vec2 uv;
void main() {
  lowp vec4 original = texture2D(_MainTex, uv);
  highp float luminance = dot(original.rgb, kLuma);
  gl_FragColor = vec4(clamp(vec3(luminance) + vec3(0.191, -0.054, -0.221), 0.0, 1.0), original.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
