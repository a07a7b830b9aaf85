// The programs of "Hidden/Lens Blur Depth Of Field" (LensBlurDepthOfField.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
#include "DepthOfField.glsl"
uniform highp vec4 _BlurOffsets;
uniform highp sampler2D _LowRez;
uniform highp sampler2D _FgOverlap;
// The blur amount at depth d: the aperture times the distance to the
// focus over the depth, less the focus range, in 0..1.
highp float BlurAmount(highp float d) {
  return clamp(_CurveParams.z * abs(d - _CurveParams.w) / (d + 1e-5) - _CurveParams.y, 0.0, 1.0);
}
// Seven taps along the offsets (texels), weighted by the taps' blur
// amounts when weighted (so sharp texels do not bleed into the blur).
highp vec4 Separable(bool weighted) {
  highp vec4 centre = Own();
  if (weighted && centre.a <= 0.0) return centre;
  highp vec2 step = _BlurOffsets.xy * _MainTex_TexelSize.xy * (weighted ? centre.a : 1.0) / 3.0;
  highp vec3 sum = vec3(0.0); highp float weights = 0.0, amount = 0.0;
  for (int i = -3; i <= 3; ++i) {
    highp vec4 t = KX_TEXTURE(_MainTex, uv + step * float(i));
    highp float w = (4.0 - abs(float(i))) * (weighted ? max(t.a, 0.01) : 1.0);
    sum += t.rgb * w; weights += w; amount += t.a * (4.0 - abs(float(i)));
  }
  return vec4(sum / weights, weighted ? centre.a : amount / 16.0);
}
// A disc of taps of radius _BlurOffsets.w texels times the blur amount,
// in `rings` rings of eight (at most kMaxRings: GLSL ES 1.00 loops run to a
// constant bound).
const int kMaxRings = 2;
highp vec4 Disc(int rings) {
  highp vec4 centre = Own();
  if (centre.a <= 0.0) return centre;
  highp vec3 sum = centre.rgb; highp float weights = 1.0;
  for (int r = 1; r <= kMaxRings; ++r) {
    if (r > rings)
      break;
    for (int k = 0; k < 8; ++k) {
      highp float angle = 0.785398 * (float(k) + 0.5 * float(r));
      highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _BlurOffsets.w * centre.a * float(r) / float(rings) * _MainTex_TexelSize.xy;
      highp vec4 t = KX_TEXTURE(_MainTex, at);
      highp float w = max(t.a, 0.01);
      sum += t.rgb * w; weights += w;
    }
  }
  return vec4(sum / weights, centre.a);
}
#if PASS == 0
// the blur amount into alpha, from the depth alone
void main() {
  kx_FragColor = vec4(0.0, 0.0, 0.0, BlurAmount(DepthFromNear()));
}
#elif PASS == 1
// a copy
void main() {
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#elif PASS == 2
// separable blur along the offsets
void main() {
  kx_FragColor = Separable(false);
}
#elif PASS == 3
// the blurred foreground over the image
void main() {
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#elif PASS == 4
// the colour with the foreground blur amount (nearer than focus)
void main() {
  highp float d = DepthFromNear();
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = vec4(c.rgb, d < _CurveParams.w ? BlurAmount(d) : 0.0);
}
#elif PASS == 5
// separable blur weighted by the blur amounts
void main() {
  kx_FragColor = Separable(true);
}
#elif PASS == 6
// four-tap downsample
void main() {
  highp vec2 h = _MainTex_TexelSize.xy * 0.5;
  kx_FragColor = 0.25 * (KX_TEXTURE(_MainTex, uv + vec2(-h.x, -h.y)) + KX_TEXTURE(_MainTex, uv + vec2(h.x, -h.y)) +
                           KX_TEXTURE(_MainTex, uv + vec2(-h.x, h.y)) + KX_TEXTURE(_MainTex, uv + vec2(h.x, h.y)));
}
#elif PASS == 7
// the low-resolution blur over the image by the blur amount
void main() {
  highp vec4 c = Own();
  highp vec4 low = KX_TEXTURE(_LowRez, uv);
  kx_FragColor = vec4(mix(c.rgb, low.rgb, c.a), c.a);
}
#elif PASS == 8
// low-quality disc blur
void main() {
  kx_FragColor = Disc(1);
}
#elif PASS == 9
// the spread foreground blur amount into alpha (the larger one)
void main() {
  kx_FragColor = vec4(0.0, 0.0, 0.0, KX_TEXTURE(_FgOverlap, uv).a);
}
#elif PASS == 10
// a copy with the blur amount
void main() {
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#elif PASS == 11
// the focus shown: sharp areas tinted green, blurred ones by their amount
void main() {
  highp vec4 c = Own();
  kx_FragColor = vec4(mix(c.rgb * 0.5 + vec3(0.0, 0.5, 0.0), vec3(c.a), step(0.001, c.a)), 1.0);
}
#elif PASS == 12
// high-quality disc blur
void main() {
  kx_FragColor = Disc(2);
}
#elif PASS == 13
// the low-resolution blur over the image, smoothed
void main() {
  highp vec4 c = Own();
  highp vec4 low = KX_TEXTURE(_LowRez, uv);
  kx_FragColor = vec4(mix(c.rgb, low.rgb, c.a * c.a * (3.0 - 2.0 * c.a)), c.a);
}
#elif PASS == 14
// separable blur of the low-resolution image
void main() {
  kx_FragColor = Separable(false);
}
#endif
#endif
