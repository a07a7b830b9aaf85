Shader "Hidden/Lens Blur Depth Of Field" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the blur amount into alpha, from the depth alone
void main() {
  _glesFragColor = vec4(0.0, 0.0, 0.0, BlurAmount(DepthFromNear()));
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the blur amount into alpha, from the depth alone
void main() {
  gl_FragColor = vec4(0.0, 0.0, 0.0, BlurAmount(DepthFromNear()));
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// separable blur along the offsets
void main() {
  _glesFragColor = Separable(false);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// separable blur along the offsets
void main() {
  gl_FragColor = Separable(false);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha ColorMask RGB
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the blurred foreground over the image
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the blurred foreground over the image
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the colour with the foreground blur amount (nearer than focus)
void main() {
  highp float d = DepthFromNear();
  highp vec4 c = texture(_MainTex, uv);
  _glesFragColor = vec4(c.rgb, d < _CurveParams.w ? BlurAmount(d) : 0.0);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the colour with the foreground blur amount (nearer than focus)
void main() {
  highp float d = DepthFromNear();
  highp vec4 c = texture2D(_MainTex, uv);
  gl_FragColor = vec4(c.rgb, d < _CurveParams.w ? BlurAmount(d) : 0.0);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// separable blur weighted by the blur amounts
void main() {
  _glesFragColor = Separable(true);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// separable blur weighted by the blur amounts
void main() {
  gl_FragColor = Separable(true);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// four-tap downsample
void main() {
  highp vec2 h = _MainTex_TexelSize.xy * 0.5;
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// four-tap downsample
void main() {
  highp vec2 h = _MainTex_TexelSize.xy * 0.5;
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the low-resolution blur over the image by the blur amount
void main() {
  highp vec4 c = Own();
  highp vec4 low = texture(_LowRez, uv);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the low-resolution blur over the image by the blur amount
void main() {
  highp vec4 c = Own();
  highp vec4 low = texture2D(_LowRez, uv);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// low-quality disc blur
void main() {
  _glesFragColor = Disc(1);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// low-quality disc blur
void main() {
  gl_FragColor = Disc(1);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the low-resolution blur over the image by the blur amount
void main() {
  highp vec4 c = Own();
  highp vec4 low = texture(_LowRez, uv);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the low-resolution blur over the image by the blur amount
void main() {
  highp vec4 c = Own();
  highp vec4 low = texture2D(_LowRez, uv);
  gl_FragColor = vec4(mix(c.rgb, low.rgb, c.a), c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ZWrite Off ColorMask A BlendOp Max Blend One One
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the spread foreground blur amount into alpha (the larger one)
void main() {
  _glesFragColor = vec4(0.0, 0.0, 0.0, texture(_FgOverlap, uv).a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the spread foreground blur amount into alpha (the larger one)
void main() {
  gl_FragColor = vec4(0.0, 0.0, 0.0, texture2D(_FgOverlap, uv).a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// a copy with the blur amount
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// a copy with the blur amount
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// high-quality disc blur
void main() {
  _glesFragColor = Disc(2);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// high-quality disc blur
void main() {
  gl_FragColor = Disc(2);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the low-resolution blur over the image, smoothed
void main() {
  highp vec4 c = Own();
  highp vec4 low = texture(_LowRez, uv);
  _glesFragColor = vec4(mix(c.rgb, low.rgb, c.a * c.a * (3.0 - 2.0 * c.a)), c.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// the low-resolution blur over the image, smoothed
void main() {
  highp vec4 c = Own();
  highp vec4 low = texture2D(_LowRez, uv);
  gl_FragColor = vec4(mix(c.rgb, low.rgb, c.a * c.a * (3.0 - 2.0 * c.a)), c.a);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// separable blur of the low-resolution image
void main() {
  _glesFragColor = Separable(false);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// separable blur of the low-resolution image
void main() {
  gl_FragColor = Separable(false);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// a copy with the blur amount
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// a copy with the blur amount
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// separable blur weighted by the blur amounts
void main() {
  _glesFragColor = Separable(true);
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
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus.
highp vec4 Own() { return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy)); }
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = texture2D(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount.
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = texture2D(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  return vec4(sum / weights, centre.a);
}
// separable blur weighted by the blur amounts
void main() {
  gl_FragColor = Separable(true);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
