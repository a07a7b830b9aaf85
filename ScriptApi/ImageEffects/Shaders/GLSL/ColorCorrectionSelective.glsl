// The programs of "Hidden/Color Correction Selective" (ColorCorrectionSelective.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 selColor;
uniform highp vec4 targetColor;
KX_VARYING highp vec2 uv;
void main() {
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp float near = 1.0 - clamp(distance(c.rgb, selColor.rgb) * 4.0, 0.0, 1.0);
  kx_FragColor = vec4(mix(c.rgb, targetColor.rgb, near), c.a);
}
#endif
