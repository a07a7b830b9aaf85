// The programs of "Hidden/Tilt Shift" (TiltShift.shader), for OpenGL ES 3
// and 2 alike: the image blurred where the mask is set, a band across the
// middle kept sharp (or an ellipse, with ELLIPSE), by TAPS taps on a circle
// whose radius grows with the mask; without TAPS, the downsampled blur laid
// over the sharp image by the band's mask.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
KX_VARYING highp vec2 uv;

// How blurred the image is here: 0 inside the sharp area, up to 1 away from it.
highp float mask() {
#ifdef ELLIPSE
  highp vec2 d = (uv - 0.5) * 2.0;
  highp float distance = dot(d, d);
#else
  highp float distance = abs(uv.y * 2.0 - 1.0);
#endif
  return clamp(distance * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
}

void main() {
#ifdef TAPS
  highp float radius = mask() * _BlurSize;
  lowp vec4 sum = KX_TEXTURE(_MainTex, uv);
  for (int i = 0; i < TAPS; ++i) {
    highp float a = 6.2831853 * float(i) / float(TAPS);
    sum += KX_TEXTURE(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  kx_FragColor = sum / float(TAPS + 1);
#else
  kx_FragColor = mix(KX_TEXTURE(_MainTex, uv), KX_TEXTURE(_Blurred, uv), mask());
#endif
}
#endif
