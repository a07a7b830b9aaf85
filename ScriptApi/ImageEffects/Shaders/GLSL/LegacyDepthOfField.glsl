// The programs of "Hidden/Legacy Depth Of Field" (LegacyDepthOfField.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
#include "DepthOfField.glsl"
uniform highp float _ForegroundBlurExtrude;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _ThresholdVector;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapLowForeground;
// Before the sharp zone around the focus the near curve, after it the far one.
highp float BackgroundAmount(highp float d) {
  return clamp((d - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
highp float ForegroundAmount(highp float d) {
  return clamp((_CurveParams.w - _CurveParams.z - d) * _CurveParams.x, 0.0, 1.0);
}
#if PASS == 0
// the final defocus over the image by the blur amount
void main() {
  highp vec4 c = Own();
  highp vec4 low = KX_TEXTURE(_TapLow, uv);
  kx_FragColor = vec4(mix(c.rgb, low.rgb, c.a), c.a);
}
#elif PASS == 1
// the focus shown with the foreground: its amount in red
void main() {
  highp vec4 c = Own();
  highp vec4 fg = KX_TEXTURE(_TapLowForeground, uv);
  kx_FragColor = vec4(mix(c.rgb * 0.5, vec3(1.0, 0.0, 0.0), fg.a), 1.0);
}
#elif PASS == 2
// the focus shown: sharp areas tinted green, blurred ones by their amount
void main() {
  highp vec4 c = Own();
  kx_FragColor = vec4(mix(c.rgb * 0.5 + vec3(0.0, 0.5, 0.0), vec3(c.a), step(0.001, c.a)), 1.0);
}
#elif PASS == 3
// the background blur amount into alpha, from the depth alone
void main() {
  kx_FragColor = vec4(0.0, 0.0, 0.0, BackgroundAmount(DepthFromNear()));
}
#elif PASS == 4
// the blurred foreground over the image
void main() {
  highp vec4 c = Own();
  highp vec4 fg = KX_TEXTURE(_TapLowForeground, uv);
  kx_FragColor = vec4(mix(c.rgb, fg.rgb, clamp(fg.a * _ForegroundBlurExtrude, 0.0, 1.0)), c.a);
}
#elif PASS == 5
// the colour with the foreground blur amount
void main() {
  highp vec4 c = Own();
  kx_FragColor = vec4(c.rgb, ForegroundAmount(DepthFromNear()));
}
#elif PASS == 6
// smooth four-tap downsample
void main() {
  highp vec2 h = _InvRenderTargetSize.xy * 0.5;
  kx_FragColor = 0.25 * (KX_TEXTURE(_MainTex, uv + vec2(-h.x, -h.y)) + KX_TEXTURE(_MainTex, uv + vec2(h.x, -h.y)) +
                           KX_TEXTURE(_MainTex, uv + vec2(-h.x, h.y)) + KX_TEXTURE(_MainTex, uv + vec2(h.x, h.y)));
}
#elif PASS == 7
// a copy
void main() {
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#elif PASS == 8
// the splatted sprites added to the image
void main() {
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#elif PASS == 9
// bright, contrasted blurred texels (the sprites' sources); others black
void main() {
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp vec2 t = _MainTex_TexelSize.xy;
  highp vec3 around = 0.25 * (KX_TEXTURE(_MainTex, uv + vec2(t.x, 0.0)).rgb + KX_TEXTURE(_MainTex, uv - vec2(t.x, 0.0)).rgb +
                              KX_TEXTURE(_MainTex, uv + vec2(0.0, t.y)).rgb + KX_TEXTURE(_MainTex, uv - vec2(0.0, t.y)).rgb);
  bool bright = Luminance(c.rgb) > _ThresholdVector.y && Luminance(c.rgb) - Luminance(around) > _ThresholdVector.x;
  kx_FragColor = bright && c.a > 0.1 ? vec4(c.rgb, c.a) : vec4(0.0);
}
#endif
#endif
