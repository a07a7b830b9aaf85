Shader "Hidden/Tonemapper" {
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
in highp vec2 uv;
out highp vec4 _glesFragColor;
void main() {
  // adaptive mapping A: the luminance scaled to the middle grey by the adapted
  // value, then compressed with the squared white level
  highp vec4 c = texture(_MainTex, uv);
  highp float lum = max(Luminance(c.rgb), 0.0001);
  highp float adapted = max(texture(_SmallTex, vec2(0.5)).r, 0.0001);
  highp float scaled = lum * _HdrParams.x / adapted;
  highp float mapped = scaled * (1.0 + scaled / _HdrParams.w) / (1.0 + scaled);
  _glesFragColor = vec4(c.rgb * (mapped / lum), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
varying highp vec2 uv;
void main() {
  // adaptive mapping A: the luminance scaled to the middle grey by the adapted
  // value, then compressed with the squared white level
  highp vec4 c = texture2D(_MainTex, uv);
  highp float lum = max(Luminance(c.rgb), 0.0001);
  highp float adapted = max(texture2D(_SmallTex, vec2(0.5)).r, 0.0001);
  highp float scaled = lum * _HdrParams.x / adapted;
  highp float mapped = scaled * (1.0 + scaled / _HdrParams.w) / (1.0 + scaled);
  gl_FragColor = vec4(c.rgb * (mapped / lum), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
in highp vec2 uv;
out highp vec4 _glesFragColor;
void main() {
  // luminance of the measured image, averaged over the 2 x 2 texels it covers
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  highp float l = Luminance(texture(_MainTex, uv + vec2(-o.x, -o.y)).rgb) + Luminance(texture(_MainTex, uv + vec2(o.x, -o.y)).rgb) +
                  Luminance(texture(_MainTex, uv + vec2(-o.x, o.y)).rgb) + Luminance(texture(_MainTex, uv + vec2(o.x, o.y)).rgb);
  _glesFragColor = vec4(vec3(l * 0.25), 1.0);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
varying highp vec2 uv;
void main() {
  // luminance of the measured image, averaged over the 2 x 2 texels it covers
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  highp float l = Luminance(texture2D(_MainTex, uv + vec2(-o.x, -o.y)).rgb) + Luminance(texture2D(_MainTex, uv + vec2(o.x, -o.y)).rgb) +
                  Luminance(texture2D(_MainTex, uv + vec2(-o.x, o.y)).rgb) + Luminance(texture2D(_MainTex, uv + vec2(o.x, o.y)).rgb);
  gl_FragColor = vec4(vec3(l * 0.25), 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
in highp vec2 uv;
out highp vec4 _glesFragColor;
void main() {
  // one adaptation step: blended over the previous value with weight
  // 0.0125 x speed (the target keeps its contents between frames)
  highp float l = texture(_MainTex, vec2(0.5)).r;
  _glesFragColor = vec4(vec3(l), clamp(0.0125 * _AdaptionSpeed, 0.0, 1.0));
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
varying highp vec2 uv;
void main() {
  // one adaptation step: blended over the previous value with weight
  // 0.0125 x speed (the target keeps its contents between frames)
  highp float l = texture2D(_MainTex, vec2(0.5)).r;
  gl_FragColor = vec4(vec3(l), clamp(0.0125 * _AdaptionSpeed, 0.0, 1.0));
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
in highp vec2 uv;
out highp vec4 _glesFragColor;
void main() {
  // the first adaptation: the measurement itself
  highp float l = texture(_MainTex, vec2(0.5)).r;
  _glesFragColor = vec4(vec3(l), 1.0);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
varying highp vec2 uv;
void main() {
  // the first adaptation: the measurement itself
  highp float l = texture2D(_MainTex, vec2(0.5)).r;
  gl_FragColor = vec4(vec3(l), 1.0);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
in highp vec2 uv;
out highp vec4 _glesFragColor;
void main() {
  // the user curve, baked into a 256 x 1 strip over the curve's range
  highp vec4 c = texture(_MainTex, uv);
  highp float lum = max(Luminance(c.rgb), 0.0001);
  highp float mapped = texture(_Curve, vec2(clamp(lum * _RangeScale, 0.0, 1.0), 0.5)).r;
  _glesFragColor = vec4(c.rgb * (mapped / lum), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
varying highp vec2 uv;
void main() {
  // the user curve, baked into a 256 x 1 strip over the curve's range
  highp vec4 c = texture2D(_MainTex, uv);
  highp float lum = max(Luminance(c.rgb), 0.0001);
  highp float mapped = texture2D(_Curve, vec2(clamp(lum * _RangeScale, 0.0, 1.0), 0.5)).r;
  gl_FragColor = vec4(c.rgb * (mapped / lum), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
in highp vec2 uv;
out highp vec4 _glesFragColor;
void main() {
  // exposure B: 1 - e^(-exposure x c) per channel
  highp vec4 c = texture(_MainTex, uv);
  _glesFragColor = vec4(vec3(1.0) - exp(-_ExposureAdjustment * max(c.rgb, vec3(0.0))), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
varying highp vec2 uv;
void main() {
  // exposure B: 1 - e^(-exposure x c) per channel
  highp vec4 c = texture2D(_MainTex, uv);
  gl_FragColor = vec4(vec3(1.0) - exp(-_ExposureAdjustment * max(c.rgb, vec3(0.0))), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
in highp vec2 uv;
out highp vec4 _glesFragColor;
void main() {
  // exposure A: c x e / (1 + c x e) per channel
  highp vec4 c = texture(_MainTex, uv);
  highp vec3 e = max(c.rgb, vec3(0.0)) * _ExposureAdjustment;
  _glesFragColor = vec4(e / (vec3(1.0) + e), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
varying highp vec2 uv;
void main() {
  // exposure A: c x e / (1 + c x e) per channel
  highp vec4 c = texture2D(_MainTex, uv);
  highp vec3 e = max(c.rgb, vec3(0.0)) * _ExposureAdjustment;
  gl_FragColor = vec4(e / (vec3(1.0) + e), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
in highp vec2 uv;
out highp vec4 _glesFragColor;
void main() {
  // exposure at half strength (the effect passes half the exposure): a
  // filmic curve normalised by its value at a white point of 11.2
  highp vec4 c = texture(_MainTex, uv);
  highp vec3 x = max(c.rgb, vec3(0.0)) * _ExposureAdjustment;
  highp vec3 f = ((x * (0.15 * x + 0.05) + 0.004) / (x * (0.15 * x + 0.5) + 0.06)) - 0.0666667;
  highp float w = 11.2;
  highp float fw = ((w * (0.15 * w + 0.05) + 0.004) / (w * (0.15 * w + 0.5) + 0.06)) - 0.0666667;
  _glesFragColor = vec4(clamp(f / fw, 0.0, 1.0), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
varying highp vec2 uv;
void main() {
  // exposure at half strength (the effect passes half the exposure): a
  // filmic curve normalised by its value at a white point of 11.2
  highp vec4 c = texture2D(_MainTex, uv);
  highp vec3 x = max(c.rgb, vec3(0.0)) * _ExposureAdjustment;
  highp vec3 f = ((x * (0.15 * x + 0.05) + 0.004) / (x * (0.15 * x + 0.5) + 0.06)) - 0.0666667;
  highp float w = 11.2;
  highp float fw = ((w * (0.15 * w + 0.05) + 0.004) / (w * (0.15 * w + 0.5) + 0.06)) - 0.0666667;
  gl_FragColor = vec4(clamp(f / fw, 0.0, 1.0), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
in highp vec2 uv;
out highp vec4 _glesFragColor;
void main() {
  // exposure C: the luminance mapped by l x e / (1 + l x e), hue kept
  highp vec4 c = texture(_MainTex, uv);
  highp float lum = max(Luminance(c.rgb), 0.0001);
  highp float e = lum * _ExposureAdjustment;
  _glesFragColor = vec4(c.rgb * ((e / (1.0 + e)) / lum), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
varying highp vec2 uv;
void main() {
  // exposure C: the luminance mapped by l x e / (1 + l x e), hue kept
  highp vec4 c = texture2D(_MainTex, uv);
  highp float lum = max(Luminance(c.rgb), 0.0001);
  highp float e = lum * _ExposureAdjustment;
  gl_FragColor = vec4(c.rgb * ((e / (1.0 + e)) / lum), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
in highp vec2 uv;
out highp vec4 _glesFragColor;
void main() {
  // luminance downsample of operator B: the mean of the 2 x 2 texels
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  highp float l = texture(_MainTex, uv + vec2(-o.x, -o.y)).r + texture(_MainTex, uv + vec2(o.x, -o.y)).r +
                  texture(_MainTex, uv + vec2(-o.x, o.y)).r + texture(_MainTex, uv + vec2(o.x, o.y)).r;
  _glesFragColor = vec4(vec3(l * 0.25), 1.0);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
varying highp vec2 uv;
void main() {
  // luminance downsample of operator B: the mean of the 2 x 2 texels
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  highp float l = texture2D(_MainTex, uv + vec2(-o.x, -o.y)).r + texture2D(_MainTex, uv + vec2(o.x, -o.y)).r +
                  texture2D(_MainTex, uv + vec2(-o.x, o.y)).r + texture2D(_MainTex, uv + vec2(o.x, o.y)).r;
  gl_FragColor = vec4(vec3(l * 0.25), 1.0);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
in highp vec2 uv;
out highp vec4 _glesFragColor;
void main() {
  // adaptive mapping B: per channel, scaled to the middle grey, with white
  highp vec4 c = texture(_MainTex, uv);
  highp float adapted = max(texture(_SmallTex, vec2(0.5)).r, 0.0001);
  highp vec3 s = max(c.rgb, vec3(0.0)) * (_HdrParams.x / adapted);
  _glesFragColor = vec4(s * (vec3(1.0) + s / _HdrParams.w) / (vec3(1.0) + s), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
varying highp vec2 uv;
void main() {
  // adaptive mapping B: per channel, scaled to the middle grey, with white
  highp vec4 c = texture2D(_MainTex, uv);
  highp float adapted = max(texture2D(_SmallTex, vec2(0.5)).r, 0.0001);
  highp vec3 s = max(c.rgb, vec3(0.0)) * (_HdrParams.x / adapted);
  gl_FragColor = vec4(s * (vec3(1.0) + s / _HdrParams.w) / (vec3(1.0) + s), c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
