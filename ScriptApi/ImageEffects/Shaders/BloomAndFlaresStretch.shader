Shader "Hidden/Bloom And Flares Stretch" {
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
uniform highp vec4 _Offsets;
uniform highp vec4 _ThresholdVector;
uniform highp vec4 _TintColor;
uniform highp float _StretchWidth;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 0: plain copy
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
uniform highp vec4 _Offsets;
uniform highp vec4 _ThresholdVector;
uniform highp vec4 _TintColor;
uniform highp float _StretchWidth;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
varying highp vec2 uv;
void main() {
  // pass 0: plain copy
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
uniform highp vec4 _Offsets;
uniform highp vec4 _ThresholdVector;
uniform highp vec4 _TintColor;
uniform highp float _StretchWidth;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 1: stretched along the offsets, the widest of seven taps
  highp vec2 step = _Offsets.xy * _StretchWidth;
  lowp vec4 c = texture(_MainTex, uv);
  for (int i = 1; i <= 3; ++i) {
    c = max(c, texture(_MainTex, uv + step * float(i)));
    c = max(c, texture(_MainTex, uv - step * float(i)));
  }
  _glesFragColor = c;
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
uniform highp vec4 _Offsets;
uniform highp vec4 _ThresholdVector;
uniform highp vec4 _TintColor;
uniform highp float _StretchWidth;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
varying highp vec2 uv;
void main() {
  // pass 1: stretched along the offsets, the widest of seven taps
  highp vec2 step = _Offsets.xy * _StretchWidth;
  lowp vec4 c = texture2D(_MainTex, uv);
  for (int i = 1; i <= 3; ++i) {
    c = max(c, texture2D(_MainTex, uv + step * float(i)));
    c = max(c, texture2D(_MainTex, uv - step * float(i)));
  }
  gl_FragColor = c;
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
uniform highp vec4 _Offsets;
uniform highp vec4 _ThresholdVector;
uniform highp vec4 _TintColor;
uniform highp float _StretchWidth;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 2: the flares' threshold, tinted
  lowp vec4 c = texture(_MainTex, uv);
  highp float bright = max(dot(c.rgb, kLuma) - _ThresholdVector.x, 0.0) * _ThresholdVector.y;
  _glesFragColor = vec4(bright * _TintColor.rgb, 1.0);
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
uniform highp vec4 _Offsets;
uniform highp vec4 _ThresholdVector;
uniform highp vec4 _TintColor;
uniform highp float _StretchWidth;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
varying highp vec2 uv;
void main() {
  // pass 2: the flares' threshold, tinted
  lowp vec4 c = texture2D(_MainTex, uv);
  highp float bright = max(dot(c.rgb, kLuma) - _ThresholdVector.x, 0.0) * _ThresholdVector.y;
  gl_FragColor = vec4(bright * _TintColor.rgb, 1.0);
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
uniform highp vec4 _Offsets;
uniform highp vec4 _ThresholdVector;
uniform highp vec4 _TintColor;
uniform highp float _StretchWidth;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 3: four-tap downsample
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  _glesFragColor = (texture(_MainTex, uv + o) + texture(_MainTex, uv - o) + texture(_MainTex, uv + vec2(o.x, -o.y)) + texture(_MainTex, uv - vec2(o.x, -o.y))) * 0.25;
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
uniform highp vec4 _Offsets;
uniform highp vec4 _ThresholdVector;
uniform highp vec4 _TintColor;
uniform highp float _StretchWidth;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
varying highp vec2 uv;
void main() {
  // pass 3: four-tap downsample
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  gl_FragColor = (texture2D(_MainTex, uv + o) + texture2D(_MainTex, uv - o) + texture2D(_MainTex, uv + vec2(o.x, -o.y)) + texture2D(_MainTex, uv - vec2(o.x, -o.y))) * 0.25;
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
