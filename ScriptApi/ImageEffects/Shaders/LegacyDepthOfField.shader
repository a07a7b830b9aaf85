Shader "Hidden/Legacy Depth Of Field" {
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the final defocus over the image by the blur amount
void main() {
  highp vec4 c = Own();
  highp vec4 low = texture(_TapLow, uv);
  _glesFragColor = vec4(mix(c.rgb, low.rgb, c.a), c.a);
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the final defocus over the image by the blur amount
void main() {
  highp vec4 c = Own();
  highp vec4 low = texture2D(_TapLow, uv);
  gl_FragColor = vec4(mix(c.rgb, low.rgb, c.a), c.a);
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the focus shown with the foreground: its amount in red
void main() {
  highp vec4 c = Own();
  highp vec4 fg = texture(_TapLowForeground, uv);
  _glesFragColor = vec4(mix(c.rgb * 0.5, vec3(1.0, 0.0, 0.0), fg.a), 1.0);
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the focus shown with the foreground: its amount in red
void main() {
  highp vec4 c = Own();
  highp vec4 fg = texture2D(_TapLowForeground, uv);
  gl_FragColor = vec4(mix(c.rgb * 0.5, vec3(1.0, 0.0, 0.0), fg.a), 1.0);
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the focus shown: sharp areas tinted green, blurred ones by their amount
void main() {
  highp vec4 c = Own();
  _glesFragColor = vec4(mix(c.rgb * 0.5 + vec3(0.0, 0.5, 0.0), vec3(c.a), step(0.001, c.a)), 1.0);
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the focus shown: sharp areas tinted green, blurred ones by their amount
void main() {
  highp vec4 c = Own();
  gl_FragColor = vec4(mix(c.rgb * 0.5 + vec3(0.0, 0.5, 0.0), vec3(c.a), step(0.001, c.a)), 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ZWrite Off ColorMask A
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the background blur amount into alpha, from the depth alone
void main() {
  _glesFragColor = vec4(0.0, 0.0, 0.0, BackgroundAmount(DepthFromNear()));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the background blur amount into alpha, from the depth alone
void main() {
  gl_FragColor = vec4(0.0, 0.0, 0.0, BackgroundAmount(DepthFromNear()));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the blurred foreground over the image
void main() {
  highp vec4 c = Own();
  highp vec4 fg = texture(_TapLowForeground, uv);
  _glesFragColor = vec4(mix(c.rgb, fg.rgb, clamp(fg.a * _ForegroundBlurExtrude, 0.0, 1.0)), c.a);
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the blurred foreground over the image
void main() {
  highp vec4 c = Own();
  highp vec4 fg = texture2D(_TapLowForeground, uv);
  gl_FragColor = vec4(mix(c.rgb, fg.rgb, clamp(fg.a * _ForegroundBlurExtrude, 0.0, 1.0)), c.a);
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the colour with the foreground blur amount
void main() {
  highp vec4 c = Own();
  _glesFragColor = vec4(c.rgb, ForegroundAmount(DepthFromNear()));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the colour with the foreground blur amount
void main() {
  highp vec4 c = Own();
  gl_FragColor = vec4(c.rgb, ForegroundAmount(DepthFromNear()));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// smooth four-tap downsample
void main() {
  highp vec2 h = _InvRenderTargetSize.xy * 0.5;
  _glesFragColor = 0.25 * (texture(_MainTex, uv + vec2(-h.x, -h.y)) + texture(_MainTex, uv + vec2(h.x, -h.y)) +
                           texture(_MainTex, uv + vec2(-h.x, h.y)) + texture(_MainTex, uv + vec2(h.x, h.y)));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// smooth four-tap downsample
void main() {
  highp vec2 h = _InvRenderTargetSize.xy * 0.5;
  gl_FragColor = 0.25 * (texture2D(_MainTex, uv + vec2(-h.x, -h.y)) + texture2D(_MainTex, uv + vec2(h.x, -h.y)) +
                           texture2D(_MainTex, uv + vec2(-h.x, h.y)) + texture2D(_MainTex, uv + vec2(h.x, h.y)));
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// a copy
void main() {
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
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// a copy
void main() {
  gl_FragColor = texture2D(_MainTex, uv);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ZWrite Off Blend One One ColorMask RGB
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the splatted sprites added to the image
void main() {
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
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// the splatted sprites added to the image
void main() {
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
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// a copy
void main() {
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
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// a copy
void main() {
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
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// a copy
void main() {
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
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// a copy
void main() {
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
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// bright, contrasted blurred texels (the sprites' sources); others black
void main() {
  highp vec4 c = texture(_MainTex, uv);
  highp vec2 t = _MainTex_TexelSize.xy;
  highp vec3 around = 0.25 * (texture(_MainTex, uv + vec2(t.x, 0.0)).rgb + texture(_MainTex, uv - vec2(t.x, 0.0)).rgb +
                              texture(_MainTex, uv + vec2(0.0, t.y)).rgb + texture(_MainTex, uv - vec2(0.0, t.y)).rgb);
  bool bright = Luminance(c.rgb) > _ThresholdVector.y && Luminance(c.rgb) - Luminance(around) > _ThresholdVector.x;
  _glesFragColor = bright && c.a > 0.1 ? vec4(c.rgb, c.a) : vec4(0.0);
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
// bright, contrasted blurred texels (the sprites' sources); others black
void main() {
  highp vec4 c = texture2D(_MainTex, uv);
  highp vec2 t = _MainTex_TexelSize.xy;
  highp vec3 around = 0.25 * (texture2D(_MainTex, uv + vec2(t.x, 0.0)).rgb + texture2D(_MainTex, uv - vec2(t.x, 0.0)).rgb +
                              texture2D(_MainTex, uv + vec2(0.0, t.y)).rgb + texture2D(_MainTex, uv - vec2(0.0, t.y)).rgb);
  bool bright = Luminance(c.rgb) > _ThresholdVector.y && Luminance(c.rgb) - Luminance(around) > _ThresholdVector.x;
  gl_FragColor = bright && c.a > 0.1 ? vec4(c.rgb, c.a) : vec4(0.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
