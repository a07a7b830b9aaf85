// The programs of "Hidden/Contrast Stretch Apply" (ContrastStretchApply.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _RangeTex;
KX_VARYING highp vec2 uv;
void main() {
  highp vec2 range = KX_TEXTURE(_RangeTex, vec2(0.5)).rg;
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = vec4(clamp((c.rgb - range.x) / max(range.y - range.x, 0.004), 0.0, 1.0), c.a);
}
#endif
