// The programs of "Hidden/Antialiasing Directional" (AntialiasingDirectional.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#include "Soften.glsl"
#ifdef FRAGMENT
KX_VARYING highp vec2 uv;
#if PASS == 0
void main() {
  // pass 0: the edge mask into alpha
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = vec4(c.rgb, soften(uv, 0.1, 1.0, 1.0, false) == c ? 0.0 : 1.0);
}
#elif PASS == 1
void main() {
  // pass 1: blended where the mask is set
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = vec4(c.a > 0.5 ? soften(uv, -1.0, 0.5, 1.0, true).rgb : c.rgb, 1.0);
}
#elif PASS == 2
void main() {
  // pass 2: the sharper blend
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = vec4(c.a > 0.5 ? soften(uv, -1.0, 0.25, 1.0, false).rgb : c.rgb, 1.0);
}
#endif
#endif
