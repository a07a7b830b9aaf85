Shader "Hidden/Grayscale Effect" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _RampTex ("Ramp (A)", 2D) = "white" {} _RampOffset ("Ramp offset", Float) = 0 }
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
uniform highp float _RampOffset;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  lowp vec4 original = texture(_MainTex, uv);
  highp float luminance = dot(original.rgb, kLuma);
  lowp vec4 ramp = texture(_RampTex, vec2(clamp(luminance + _RampOffset, 0.0, 1.0), 0.5));
  highp float grey = dot(ramp.rgb, kLuma) * ramp.a;
  _glesFragColor = vec4(grey, grey, grey, original.a);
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
uniform highp float _RampOffset;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
varying highp vec2 uv;
void main() {
  lowp vec4 original = texture2D(_MainTex, uv);
  highp float luminance = dot(original.rgb, kLuma);
  lowp vec4 ramp = texture2D(_RampTex, vec2(clamp(luminance + _RampOffset, 0.0, 1.0), 0.5));
  highp float grey = dot(ramp.rgb, kLuma) * ramp.a;
  gl_FragColor = vec4(grey, grey, grey, original.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
