Shader "Hidden/Edge Detect" {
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Exponent;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The image, towards the background by the edges-only amount, black on an edge.
lowp vec4 outline(highp vec2 p, highp float edge) {
  lowp vec4 c = texture(_MainTex, p);
  return vec4(mix(c.rgb, _BgColor.rgb, _BgFade) * (1.0 - clamp(edge, 0.0, 1.0)), c.a);
}
highp vec2 tap(highp vec2 p, highp float x, highp float y) { return p + vec2(x, y) * _MainTex_TexelSize.xy * _SampleDistance; }
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 0: depth and normals, triangle
  highp vec4 c = texture(_CameraDepthNormalsTexture, uv);
  highp vec4 a = texture(_CameraDepthNormalsTexture, tap(uv, 1.0, 0.0));
  highp vec4 b = texture(_CameraDepthNormalsTexture, tap(uv, 0.0, 1.0));
  highp float e = length(c.xy - a.xy) * _Sensitivity.y + length(c.xy - b.xy) * _Sensitivity.y + abs(c.z - a.z) * _Sensitivity.x * 10.0 + abs(c.z - b.z) * _Sensitivity.x * 10.0;
  _glesFragColor = outline(uv, step(0.1, e));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Exponent;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The image, towards the background by the edges-only amount, black on an edge.
lowp vec4 outline(highp vec2 p, highp float edge) {
  lowp vec4 c = texture2D(_MainTex, p);
  return vec4(mix(c.rgb, _BgColor.rgb, _BgFade) * (1.0 - clamp(edge, 0.0, 1.0)), c.a);
}
highp vec2 tap(highp vec2 p, highp float x, highp float y) { return p + vec2(x, y) * _MainTex_TexelSize.xy * _SampleDistance; }
varying highp vec2 uv;
void main() {
  // pass 0: depth and normals, triangle
  highp vec4 c = texture2D(_CameraDepthNormalsTexture, uv);
  highp vec4 a = texture2D(_CameraDepthNormalsTexture, tap(uv, 1.0, 0.0));
  highp vec4 b = texture2D(_CameraDepthNormalsTexture, tap(uv, 0.0, 1.0));
  highp float e = length(c.xy - a.xy) * _Sensitivity.y + length(c.xy - b.xy) * _Sensitivity.y + abs(c.z - a.z) * _Sensitivity.x * 10.0 + abs(c.z - b.z) * _Sensitivity.x * 10.0;
  gl_FragColor = outline(uv, step(0.1, e));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Exponent;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The image, towards the background by the edges-only amount, black on an edge.
lowp vec4 outline(highp vec2 p, highp float edge) {
  lowp vec4 c = texture(_MainTex, p);
  return vec4(mix(c.rgb, _BgColor.rgb, _BgFade) * (1.0 - clamp(edge, 0.0, 1.0)), c.a);
}
highp vec2 tap(highp vec2 p, highp float x, highp float y) { return p + vec2(x, y) * _MainTex_TexelSize.xy * _SampleDistance; }
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 1: depth and normals, Roberts cross
  highp vec4 a = texture(_CameraDepthNormalsTexture, tap(uv, -1.0, -1.0));
  highp vec4 b = texture(_CameraDepthNormalsTexture, tap(uv, 1.0, -1.0));
  highp vec4 c = texture(_CameraDepthNormalsTexture, tap(uv, -1.0, 1.0));
  highp vec4 d = texture(_CameraDepthNormalsTexture, tap(uv, 1.0, 1.0));
  highp float e = (length(a.xy - d.xy) + length(b.xy - c.xy)) * _Sensitivity.y + (abs(a.z - d.z) + abs(b.z - c.z)) * _Sensitivity.x * 10.0;
  _glesFragColor = outline(uv, step(0.1, e));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Exponent;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The image, towards the background by the edges-only amount, black on an edge.
lowp vec4 outline(highp vec2 p, highp float edge) {
  lowp vec4 c = texture2D(_MainTex, p);
  return vec4(mix(c.rgb, _BgColor.rgb, _BgFade) * (1.0 - clamp(edge, 0.0, 1.0)), c.a);
}
highp vec2 tap(highp vec2 p, highp float x, highp float y) { return p + vec2(x, y) * _MainTex_TexelSize.xy * _SampleDistance; }
varying highp vec2 uv;
void main() {
  // pass 1: depth and normals, Roberts cross
  highp vec4 a = texture2D(_CameraDepthNormalsTexture, tap(uv, -1.0, -1.0));
  highp vec4 b = texture2D(_CameraDepthNormalsTexture, tap(uv, 1.0, -1.0));
  highp vec4 c = texture2D(_CameraDepthNormalsTexture, tap(uv, -1.0, 1.0));
  highp vec4 d = texture2D(_CameraDepthNormalsTexture, tap(uv, 1.0, 1.0));
  highp float e = (length(a.xy - d.xy) + length(b.xy - c.xy)) * _Sensitivity.y + (abs(a.z - d.z) + abs(b.z - c.z)) * _Sensitivity.x * 10.0;
  gl_FragColor = outline(uv, step(0.1, e));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Exponent;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The image, towards the background by the edges-only amount, black on an edge.
lowp vec4 outline(highp vec2 p, highp float edge) {
  lowp vec4 c = texture(_MainTex, p);
  return vec4(mix(c.rgb, _BgColor.rgb, _BgFade) * (1.0 - clamp(edge, 0.0, 1.0)), c.a);
}
highp vec2 tap(highp vec2 p, highp float x, highp float y) { return p + vec2(x, y) * _MainTex_TexelSize.xy * _SampleDistance; }
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 2: depth, Sobel
  highp float gx = 0.0, gy = 0.0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      highp float d = texture(_CameraDepthTexture, tap(uv, float(i), float(j))).r;
      highp float w = (i == 0 || j == 0) ? 2.0 : 1.0;
      gx += float(i) * w * d;
      gy += float(j) * w * d;
    }
  _glesFragColor = outline(uv, pow(clamp(length(vec2(gx, gy)) * _Sensitivity.x * 20.0, 0.0, 1.0), _Exponent));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Exponent;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The image, towards the background by the edges-only amount, black on an edge.
lowp vec4 outline(highp vec2 p, highp float edge) {
  lowp vec4 c = texture2D(_MainTex, p);
  return vec4(mix(c.rgb, _BgColor.rgb, _BgFade) * (1.0 - clamp(edge, 0.0, 1.0)), c.a);
}
highp vec2 tap(highp vec2 p, highp float x, highp float y) { return p + vec2(x, y) * _MainTex_TexelSize.xy * _SampleDistance; }
varying highp vec2 uv;
void main() {
  // pass 2: depth, Sobel
  highp float gx = 0.0, gy = 0.0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      highp float d = texture2D(_CameraDepthTexture, tap(uv, float(i), float(j))).r;
      highp float w = (i == 0 || j == 0) ? 2.0 : 1.0;
      gx += float(i) * w * d;
      gy += float(j) * w * d;
    }
  gl_FragColor = outline(uv, pow(clamp(length(vec2(gx, gy)) * _Sensitivity.x * 20.0, 0.0, 1.0), _Exponent));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Exponent;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The image, towards the background by the edges-only amount, black on an edge.
lowp vec4 outline(highp vec2 p, highp float edge) {
  lowp vec4 c = texture(_MainTex, p);
  return vec4(mix(c.rgb, _BgColor.rgb, _BgFade) * (1.0 - clamp(edge, 0.0, 1.0)), c.a);
}
highp vec2 tap(highp vec2 p, highp float x, highp float y) { return p + vec2(x, y) * _MainTex_TexelSize.xy * _SampleDistance; }
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 3: depth, Sobel with the centre weighted
  highp float gx = 0.0, gy = 0.0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      highp float d = texture(_CameraDepthTexture, tap(uv, float(i), float(j))).r;
      highp float w = (i == 0 || j == 0) ? 10.0 : 3.0;
      gx += float(i) * w * d;
      gy += float(j) * w * d;
    }
  _glesFragColor = outline(uv, pow(clamp(length(vec2(gx, gy)) * _Sensitivity.x * 5.0, 0.0, 1.0), _Exponent));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Exponent;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The image, towards the background by the edges-only amount, black on an edge.
lowp vec4 outline(highp vec2 p, highp float edge) {
  lowp vec4 c = texture2D(_MainTex, p);
  return vec4(mix(c.rgb, _BgColor.rgb, _BgFade) * (1.0 - clamp(edge, 0.0, 1.0)), c.a);
}
highp vec2 tap(highp vec2 p, highp float x, highp float y) { return p + vec2(x, y) * _MainTex_TexelSize.xy * _SampleDistance; }
varying highp vec2 uv;
void main() {
  // pass 3: depth, Sobel with the centre weighted
  highp float gx = 0.0, gy = 0.0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      highp float d = texture2D(_CameraDepthTexture, tap(uv, float(i), float(j))).r;
      highp float w = (i == 0 || j == 0) ? 10.0 : 3.0;
      gx += float(i) * w * d;
      gy += float(j) * w * d;
    }
  gl_FragColor = outline(uv, pow(clamp(length(vec2(gx, gy)) * _Sensitivity.x * 5.0, 0.0, 1.0), _Exponent));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Exponent;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The image, towards the background by the edges-only amount, black on an edge.
lowp vec4 outline(highp vec2 p, highp float edge) {
  lowp vec4 c = texture(_MainTex, p);
  return vec4(mix(c.rgb, _BgColor.rgb, _BgFade) * (1.0 - clamp(edge, 0.0, 1.0)), c.a);
}
highp vec2 tap(highp vec2 p, highp float x, highp float y) { return p + vec2(x, y) * _MainTex_TexelSize.xy * _SampleDistance; }
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 4: colour luminance
  highp float n = dot(texture(_MainTex, tap(uv, 0.0, 1.0)).rgb, kLuma);
  highp float s = dot(texture(_MainTex, tap(uv, 0.0, -1.0)).rgb, kLuma);
  highp float e = dot(texture(_MainTex, tap(uv, 1.0, 0.0)).rgb, kLuma);
  highp float w = dot(texture(_MainTex, tap(uv, -1.0, 0.0)).rgb, kLuma);
  _glesFragColor = outline(uv, step(_Threshold, max(abs(n - s), abs(e - w))));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Exponent;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The image, towards the background by the edges-only amount, black on an edge.
lowp vec4 outline(highp vec2 p, highp float edge) {
  lowp vec4 c = texture2D(_MainTex, p);
  return vec4(mix(c.rgb, _BgColor.rgb, _BgFade) * (1.0 - clamp(edge, 0.0, 1.0)), c.a);
}
highp vec2 tap(highp vec2 p, highp float x, highp float y) { return p + vec2(x, y) * _MainTex_TexelSize.xy * _SampleDistance; }
varying highp vec2 uv;
void main() {
  // pass 4: colour luminance
  highp float n = dot(texture2D(_MainTex, tap(uv, 0.0, 1.0)).rgb, kLuma);
  highp float s = dot(texture2D(_MainTex, tap(uv, 0.0, -1.0)).rgb, kLuma);
  highp float e = dot(texture2D(_MainTex, tap(uv, 1.0, 0.0)).rgb, kLuma);
  highp float w = dot(texture2D(_MainTex, tap(uv, -1.0, 0.0)).rgb, kLuma);
  gl_FragColor = outline(uv, step(_Threshold, max(abs(n - s), abs(e - w))));
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
