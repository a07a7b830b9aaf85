// The programs of "Hidden/Bloom Blur And Flares" (BloomBlurAndFlares.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#include "FlareStretch.glsl"
#include "GaussianBlur.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _BlurOffsets;
uniform highp vec4 _ThresholdVector;
uniform highp vec4 _TintColor;
uniform highp float _Saturation;
uniform highp float _StretchWidth;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
KX_VARYING highp vec2 uv;
#if PASS == 0
void main() {
  // pass 0: plain copy
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#elif PASS == 1
void main() {
  // pass 1: stretched along the offsets, the widest of seven taps
  kx_FragColor = stretched(_MainTex, uv, _BlurOffsets.xy * _StretchWidth);
}
#elif PASS == 2
void main() {
  // pass 2: the flares' threshold, desaturated and tinted
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp vec3 bright = max(c.rgb - _ThresholdVector.x, 0.0) * _ThresholdVector.y;
  bright = mix(vec3(dot(bright, kLuma)), bright, _Saturation);
  kx_FragColor = vec4(bright * _TintColor.rgb, 1.0);
}
#elif PASS == 3
void main() {
  // pass 3: four-tap downsample
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  kx_FragColor = (KX_TEXTURE(_MainTex, uv + o) + KX_TEXTURE(_MainTex, uv - o) + KX_TEXTURE(_MainTex, uv + vec2(o.x, -o.y)) + KX_TEXTURE(_MainTex, uv - vec2(o.x, -o.y))) * 0.25;
}
#elif PASS == 4
void main() {
  // pass 4: seven-tap blur along the offsets
  kx_FragColor = gaussian7(_MainTex, uv, _BlurOffsets.xy);
}
#endif
#endif
