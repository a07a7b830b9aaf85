// The programs of "Hidden/Legacy Depth Of Field Blur" (LegacyDepthOfFieldBlur.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
KX_VARYING highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
uniform highp sampler2D _TapHigh;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapMedium;
// Seven taps along the offsets (uv units), weighted by the taps' blur
// amounts; the result keeps the largest amount met when spreading.
highp vec4 Along(bool spread) {
  highp vec4 centre = KX_TEXTURE(_MainTex, uv);
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = centre.a;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = KX_TEXTURE(_MainTex, uv + _Offsets.xy * float(i) / 3.0);
    highp float w = (4.0 - abs(float(i))) * max(t.a, 0.01);
    sum += t.rgb * w; weights += w; amount = max(amount, t.a);
  }
  return vec4(sum / weights, spread ? amount : centre.a);
}
#if PASS == 0
// background blur
void main() {
  kx_FragColor = Along(false);
}
#elif PASS == 1
// foreground blur, spreading the amount
void main() {
  kx_FragColor = Along(true);
}
#elif PASS == 2
// foreground blur of the first level, spreading the amount
void main() {
  kx_FragColor = Along(true);
}
#elif PASS == 3
// the final defocus: the low blur where the medium one is much blurred
void main() {
  highp vec4 medium = KX_TEXTURE(_TapMedium, uv);
  highp vec4 low = KX_TEXTURE(_TapLowBackground, uv);
  kx_FragColor = vec4(mix(medium.rgb, low.rgb, clamp(medium.a * 2.0, 0.0, 1.0)), medium.a);
}
#elif PASS == 4
// medium blur
void main() {
  kx_FragColor = Along(false);
}
#endif
#endif
