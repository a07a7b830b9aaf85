// The programs of "Hidden/Bloom And Flares Vignette" (BloomAndFlaresVignette.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp float _VignetteAmount;
KX_VARYING highp vec2 uv;
void main() {
  highp vec2 d = (uv - 0.5) * 2.0;
  kx_FragColor = KX_TEXTURE(_MainTex, uv) * clamp(1.0 - dot(d, d) * _VignetteAmount, 0.0, 1.0);
}
#endif
