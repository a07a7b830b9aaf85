// The programs of "Hidden/Tonemapper" (Tonemapper.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _SmallTex;
uniform highp sampler2D _Curve;
uniform highp float _RangeScale;
uniform highp float _ExposureAdjustment;
uniform highp float _AdaptionSpeed;
uniform highp vec4 _HdrParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
KX_VARYING highp vec2 uv;
#if PASS == 0
void main() {
  // adaptive mapping A: the luminance scaled to the middle grey by the adapted
  // value, then compressed with the squared white level
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp float lum = max(Luminance(c.rgb), 0.0001);
  highp float adapted = max(KX_TEXTURE(_SmallTex, vec2(0.5)).r, 0.0001);
  highp float scaled = lum * _HdrParams.x / adapted;
  highp float mapped = scaled * (1.0 + scaled / _HdrParams.w) / (1.0 + scaled);
  kx_FragColor = vec4(c.rgb * (mapped / lum), c.a);
}
#elif PASS == 1
void main() {
  // luminance of the measured image, averaged over the 2 x 2 texels it covers
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  highp float l = Luminance(KX_TEXTURE(_MainTex, uv + vec2(-o.x, -o.y)).rgb) + Luminance(KX_TEXTURE(_MainTex, uv + vec2(o.x, -o.y)).rgb) +
                  Luminance(KX_TEXTURE(_MainTex, uv + vec2(-o.x, o.y)).rgb) + Luminance(KX_TEXTURE(_MainTex, uv + vec2(o.x, o.y)).rgb);
  kx_FragColor = vec4(vec3(l * 0.25), 1.0);
}
#elif PASS == 2
void main() {
  // one adaptation step: blended over the previous value with weight
  // 0.0125 x speed (the target keeps its contents between frames)
  highp float l = KX_TEXTURE(_MainTex, vec2(0.5)).r;
  kx_FragColor = vec4(vec3(l), clamp(0.0125 * _AdaptionSpeed, 0.0, 1.0));
}
#elif PASS == 3
void main() {
  // the first adaptation: the measurement itself
  highp float l = KX_TEXTURE(_MainTex, vec2(0.5)).r;
  kx_FragColor = vec4(vec3(l), 1.0);
}
#elif PASS == 4
void main() {
  // the user curve, baked into a 256 x 1 strip over the curve's range
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp float lum = max(Luminance(c.rgb), 0.0001);
  highp float mapped = KX_TEXTURE(_Curve, vec2(clamp(lum * _RangeScale, 0.0, 1.0), 0.5)).r;
  kx_FragColor = vec4(c.rgb * (mapped / lum), c.a);
}
#elif PASS == 5
void main() {
  // exposure B: 1 - e^(-exposure x c) per channel
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = vec4(vec3(1.0) - exp(-_ExposureAdjustment * max(c.rgb, vec3(0.0))), c.a);
}
#elif PASS == 6
void main() {
  // exposure A: c x e / (1 + c x e) per channel
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp vec3 e = max(c.rgb, vec3(0.0)) * _ExposureAdjustment;
  kx_FragColor = vec4(e / (vec3(1.0) + e), c.a);
}
#elif PASS == 7
void main() {
  // exposure at half strength (the effect passes half the exposure): a
  // filmic curve normalised by its value at a white point of 11.2
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp vec3 x = max(c.rgb, vec3(0.0)) * _ExposureAdjustment;
  highp vec3 f = ((x * (0.15 * x + 0.05) + 0.004) / (x * (0.15 * x + 0.5) + 0.06)) - 0.0666667;
  highp float w = 11.2;
  highp float fw = ((w * (0.15 * w + 0.05) + 0.004) / (w * (0.15 * w + 0.5) + 0.06)) - 0.0666667;
  kx_FragColor = vec4(clamp(f / fw, 0.0, 1.0), c.a);
}
#elif PASS == 8
void main() {
  // exposure C: the luminance mapped by l x e / (1 + l x e), hue kept
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp float lum = max(Luminance(c.rgb), 0.0001);
  highp float e = lum * _ExposureAdjustment;
  kx_FragColor = vec4(c.rgb * ((e / (1.0 + e)) / lum), c.a);
}
#elif PASS == 9
void main() {
  // luminance downsample of operator B: the mean of the 2 x 2 texels
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  highp float l = KX_TEXTURE(_MainTex, uv + vec2(-o.x, -o.y)).r + KX_TEXTURE(_MainTex, uv + vec2(o.x, -o.y)).r +
                  KX_TEXTURE(_MainTex, uv + vec2(-o.x, o.y)).r + KX_TEXTURE(_MainTex, uv + vec2(o.x, o.y)).r;
  kx_FragColor = vec4(vec3(l * 0.25), 1.0);
}
#elif PASS == 10
void main() {
  // adaptive mapping B: per channel, scaled to the middle grey, with white
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp float adapted = max(KX_TEXTURE(_SmallTex, vec2(0.5)).r, 0.0001);
  highp vec3 s = max(c.rgb, vec3(0.0)) * (_HdrParams.x / adapted);
  kx_FragColor = vec4(s * (vec3(1.0) + s / _HdrParams.w) / (vec3(1.0) + s), c.a);
}
#endif
#endif
