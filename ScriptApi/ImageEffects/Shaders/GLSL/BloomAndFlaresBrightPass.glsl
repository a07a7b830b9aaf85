// The programs of "Hidden/Bloom And Flares Bright Pass" (BloomAndFlaresBrightPass.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _BrightThreshold;
uniform highp float _MaskAmount;
KX_VARYING highp vec2 uv;
void main() {
  // x the threshold, y the scale of what passes it
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp vec3 bright = max(c.rgb - _BrightThreshold.x, 0.0) * _BrightThreshold.y;
  kx_FragColor = vec4(bright * mix(1.0, c.a, _MaskAmount), 1.0);
}
#endif
