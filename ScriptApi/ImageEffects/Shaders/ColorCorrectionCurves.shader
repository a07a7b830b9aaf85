Shader "Hidden/Color Correction Curves" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _RgbTex ("Channel curves", 2D) = "white" {} }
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
uniform lowp sampler2D _RgbTex;
uniform highp float _Saturation;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The channel rows of a 256 x 4 strip: red 0, green 1, blue 2.
highp vec3 curves(lowp sampler2D strip, highp vec3 c) {
  ivec3 x = ivec3(clamp(c, 0.0, 1.0) * 255.0 + 0.5);
  return vec3(texelFetch(strip, ivec2(x.r, 0), 0).r, texelFetch(strip, ivec2(x.g, 1), 0).g, texelFetch(strip, ivec2(x.b, 2), 0).b);
}
highp vec3 saturate_by(highp vec3 c) { return mix(vec3(dot(c, kLuma)), c, _Saturation); }
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  lowp vec4 c = texture(_MainTex, uv);
  _glesFragColor = vec4(saturate_by(curves(_RgbTex, c.rgb)), c.a);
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
uniform lowp sampler2D _RgbTex;
uniform highp float _Saturation;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The channel rows of a 256 x 4 strip: red 0, green 1, blue 2.
highp vec3 curves(lowp sampler2D strip, highp vec3 c) {
  ivec3 x = ivec3(clamp(c, 0.0, 1.0) * 255.0 + 0.5);
  return vec3(texture2D(strip, (vec2(ivec2(x.r, 0)) + 0.5) * vec2(1.0 / 256.0, 0.25)).r, texture2D(strip, (vec2(ivec2(x.g, 1)) + 0.5) * vec2(1.0 / 256.0, 0.25)).g, texture2D(strip, (vec2(ivec2(x.b, 2)) + 0.5) * vec2(1.0 / 256.0, 0.25)).b);
}
highp vec3 saturate_by(highp vec3 c) { return mix(vec3(dot(c, kLuma)), c, _Saturation); }
varying highp vec2 uv;
void main() {
  lowp vec4 c = texture2D(_MainTex, uv);
  gl_FragColor = vec4(saturate_by(curves(_RgbTex, c.rgb)), c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
