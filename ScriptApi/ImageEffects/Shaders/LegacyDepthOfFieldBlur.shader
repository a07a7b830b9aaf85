Shader "Hidden/Legacy Depth Of Field Blur" {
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
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
uniform highp sampler2D _TapHigh;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
// Seven taps along the offsets (uv units), weighted by the taps' blur
// amounts; the result keeps the largest amount met when spreading.
highp vec4 Along(bool spread) {
  highp vec4 centre = texture(_MainTex, uv);
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = centre.a;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + _Offsets.xy * float(i) / 3.0);
    highp float w = (4.0 - abs(float(i))) * max(t.a, 0.01);
    sum += t.rgb * w; weights += w; amount = max(amount, t.a);
  }
  return vec4(sum / weights, spread ? amount : centre.a);
}
// background blur
void main() {
  _glesFragColor = Along(false);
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
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
uniform highp sampler2D _TapHigh;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
// Seven taps along the offsets (uv units), weighted by the taps' blur
// amounts; the result keeps the largest amount met when spreading.
highp vec4 Along(bool spread) {
  highp vec4 centre = texture2D(_MainTex, uv);
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = centre.a;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + _Offsets.xy * float(i) / 3.0);
    highp float w = (4.0 - abs(float(i))) * max(t.a, 0.01);
    sum += t.rgb * w; weights += w; amount = max(amount, t.a);
  }
  return vec4(sum / weights, spread ? amount : centre.a);
}
// background blur
void main() {
  gl_FragColor = Along(false);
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
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
uniform highp sampler2D _TapHigh;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
// Seven taps along the offsets (uv units), weighted by the taps' blur
// amounts; the result keeps the largest amount met when spreading.
highp vec4 Along(bool spread) {
  highp vec4 centre = texture(_MainTex, uv);
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = centre.a;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + _Offsets.xy * float(i) / 3.0);
    highp float w = (4.0 - abs(float(i))) * max(t.a, 0.01);
    sum += t.rgb * w; weights += w; amount = max(amount, t.a);
  }
  return vec4(sum / weights, spread ? amount : centre.a);
}
// foreground blur, spreading the amount
void main() {
  _glesFragColor = Along(true);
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
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
uniform highp sampler2D _TapHigh;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
// Seven taps along the offsets (uv units), weighted by the taps' blur
// amounts; the result keeps the largest amount met when spreading.
highp vec4 Along(bool spread) {
  highp vec4 centre = texture2D(_MainTex, uv);
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = centre.a;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + _Offsets.xy * float(i) / 3.0);
    highp float w = (4.0 - abs(float(i))) * max(t.a, 0.01);
    sum += t.rgb * w; weights += w; amount = max(amount, t.a);
  }
  return vec4(sum / weights, spread ? amount : centre.a);
}
// foreground blur, spreading the amount
void main() {
  gl_FragColor = Along(true);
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
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
uniform highp sampler2D _TapHigh;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
// Seven taps along the offsets (uv units), weighted by the taps' blur
// amounts; the result keeps the largest amount met when spreading.
highp vec4 Along(bool spread) {
  highp vec4 centre = texture(_MainTex, uv);
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = centre.a;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + _Offsets.xy * float(i) / 3.0);
    highp float w = (4.0 - abs(float(i))) * max(t.a, 0.01);
    sum += t.rgb * w; weights += w; amount = max(amount, t.a);
  }
  return vec4(sum / weights, spread ? amount : centre.a);
}
// foreground blur of the first level, spreading the amount
void main() {
  _glesFragColor = Along(true);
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
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
uniform highp sampler2D _TapHigh;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
// Seven taps along the offsets (uv units), weighted by the taps' blur
// amounts; the result keeps the largest amount met when spreading.
highp vec4 Along(bool spread) {
  highp vec4 centre = texture2D(_MainTex, uv);
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = centre.a;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + _Offsets.xy * float(i) / 3.0);
    highp float w = (4.0 - abs(float(i))) * max(t.a, 0.01);
    sum += t.rgb * w; weights += w; amount = max(amount, t.a);
  }
  return vec4(sum / weights, spread ? amount : centre.a);
}
// foreground blur of the first level, spreading the amount
void main() {
  gl_FragColor = Along(true);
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
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
uniform highp sampler2D _TapHigh;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
// Seven taps along the offsets (uv units), weighted by the taps' blur
// amounts; the result keeps the largest amount met when spreading.
highp vec4 Along(bool spread) {
  highp vec4 centre = texture(_MainTex, uv);
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = centre.a;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + _Offsets.xy * float(i) / 3.0);
    highp float w = (4.0 - abs(float(i))) * max(t.a, 0.01);
    sum += t.rgb * w; weights += w; amount = max(amount, t.a);
  }
  return vec4(sum / weights, spread ? amount : centre.a);
}
// the final defocus: the low blur where the medium one is much blurred
void main() {
  highp vec4 medium = texture(_TapMedium, uv);
  highp vec4 low = texture(_TapLowBackground, uv);
  _glesFragColor = vec4(mix(medium.rgb, low.rgb, clamp(medium.a * 2.0, 0.0, 1.0)), medium.a);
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
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
uniform highp sampler2D _TapHigh;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
// Seven taps along the offsets (uv units), weighted by the taps' blur
// amounts; the result keeps the largest amount met when spreading.
highp vec4 Along(bool spread) {
  highp vec4 centre = texture2D(_MainTex, uv);
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = centre.a;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + _Offsets.xy * float(i) / 3.0);
    highp float w = (4.0 - abs(float(i))) * max(t.a, 0.01);
    sum += t.rgb * w; weights += w; amount = max(amount, t.a);
  }
  return vec4(sum / weights, spread ? amount : centre.a);
}
// the final defocus: the low blur where the medium one is much blurred
void main() {
  highp vec4 medium = texture2D(_TapMedium, uv);
  highp vec4 low = texture2D(_TapLowBackground, uv);
  gl_FragColor = vec4(mix(medium.rgb, low.rgb, clamp(medium.a * 2.0, 0.0, 1.0)), medium.a);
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
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
uniform highp sampler2D _TapHigh;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
// Seven taps along the offsets (uv units), weighted by the taps' blur
// amounts; the result keeps the largest amount met when spreading.
highp vec4 Along(bool spread) {
  highp vec4 centre = texture(_MainTex, uv);
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = centre.a;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + _Offsets.xy * float(i) / 3.0);
    highp float w = (4.0 - abs(float(i))) * max(t.a, 0.01);
    sum += t.rgb * w; weights += w; amount = max(amount, t.a);
  }
  return vec4(sum / weights, spread ? amount : centre.a);
}
// medium blur
void main() {
  _glesFragColor = Along(false);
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
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
uniform highp sampler2D _TapHigh;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
// Seven taps along the offsets (uv units), weighted by the taps' blur
// amounts; the result keeps the largest amount met when spreading.
highp vec4 Along(bool spread) {
  highp vec4 centre = texture2D(_MainTex, uv);
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = centre.a;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + _Offsets.xy * float(i) / 3.0);
    highp float w = (4.0 - abs(float(i))) * max(t.a, 0.01);
    sum += t.rgb * w; weights += w; amount = max(amount, t.a);
  }
  return vec4(sum / weights, spread ? amount : centre.a);
}
// medium blur
void main() {
  gl_FragColor = Along(false);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
