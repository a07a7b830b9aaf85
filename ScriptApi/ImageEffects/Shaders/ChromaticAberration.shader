Shader "Hidden/Chromatic Aberration" {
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
uniform highp float _FringeStrength;
uniform highp float _FringeSecondary;
uniform highp vec4 _FringeOffset;
uniform highp float _DivisorReciprocal;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 0: the downsample of the blurred copy
  _glesFragColor = texture(_MainTex, uv);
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
uniform highp float _FringeStrength;
uniform highp float _FringeSecondary;
uniform highp vec4 _FringeOffset;
uniform highp float _DivisorReciprocal;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
varying highp vec2 uv;
void main() {
  // pass 0: the downsample of the blurred copy
  gl_FragColor = texture2D(_MainTex, uv);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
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
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp float _FringeStrength;
uniform highp float _FringeSecondary;
uniform highp vec4 _FringeOffset;
uniform highp float _DivisorReciprocal;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 1: the fringe alone
  highp vec2 d = (uv - 0.5) * 2.0;
  highp vec2 shift = d * dot(d, d) * _FringeStrength * _FringeOffset.y * _MainTex_TexelSize.xy;
  lowp vec4 centre = texture(_MainTex, uv);
  lowp vec3 split = vec3(texture(_MainTex, uv - shift).r, centre.g, texture(_MainTex, uv + shift).b);
  _glesFragColor = vec4(split, centre.a);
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
uniform highp float _FringeStrength;
uniform highp float _FringeSecondary;
uniform highp vec4 _FringeOffset;
uniform highp float _DivisorReciprocal;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
varying highp vec2 uv;
void main() {
  // pass 1: the fringe alone
  highp vec2 d = (uv - 0.5) * 2.0;
  highp vec2 shift = d * dot(d, d) * _FringeStrength * _FringeOffset.y * _MainTex_TexelSize.xy;
  lowp vec4 centre = texture2D(_MainTex, uv);
  lowp vec3 split = vec3(texture2D(_MainTex, uv - shift).r, centre.g, texture2D(_MainTex, uv + shift).b);
  gl_FragColor = vec4(split, centre.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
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
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp float _FringeStrength;
uniform highp float _FringeSecondary;
uniform highp vec4 _FringeOffset;
uniform highp float _DivisorReciprocal;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 2: the fringe, and bright pixels bleeding along the secondary axis
  highp vec2 d = (uv - 0.5) * 2.0;
  highp vec2 shift = d * dot(d, d) * _FringeStrength * _FringeOffset.y * _MainTex_TexelSize.xy;
  lowp vec4 centre = texture(_MainTex, uv);
  lowp vec3 split = vec3(texture(_MainTex, uv - shift).r, centre.g, texture(_MainTex, uv + shift).b);
  highp vec2 along = _FringeOffset.xy * _MainTex_TexelSize.xy * d;
  lowp vec3 spread = (texture(_MainTex, uv + along).rgb + texture(_MainTex, uv - along).rgb) * 0.5;
  highp float bright = clamp(dot(spread, kLuma) * _DivisorReciprocal, 0.0, 1.0) * _FringeSecondary;
  _glesFragColor = vec4(mix(split, max(split, spread), bright), centre.a);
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
uniform highp float _FringeStrength;
uniform highp float _FringeSecondary;
uniform highp vec4 _FringeOffset;
uniform highp float _DivisorReciprocal;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
varying highp vec2 uv;
void main() {
  // pass 2: the fringe, and bright pixels bleeding along the secondary axis
  highp vec2 d = (uv - 0.5) * 2.0;
  highp vec2 shift = d * dot(d, d) * _FringeStrength * _FringeOffset.y * _MainTex_TexelSize.xy;
  lowp vec4 centre = texture2D(_MainTex, uv);
  lowp vec3 split = vec3(texture2D(_MainTex, uv - shift).r, centre.g, texture2D(_MainTex, uv + shift).b);
  highp vec2 along = _FringeOffset.xy * _MainTex_TexelSize.xy * d;
  lowp vec3 spread = (texture2D(_MainTex, uv + along).rgb + texture2D(_MainTex, uv - along).rgb) * 0.5;
  highp float bright = clamp(dot(spread, kLuma) * _DivisorReciprocal, 0.0, 1.0) * _FringeSecondary;
  gl_FragColor = vec4(mix(split, max(split, spread), bright), centre.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
