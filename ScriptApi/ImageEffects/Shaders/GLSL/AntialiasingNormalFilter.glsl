// The programs of "Hidden/Antialiasing Normal Filter" (AntialiasingNormalFilter.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#include "Soften.glsl"
#ifdef FRAGMENT
uniform highp float _OffsetScale;
uniform highp float _BlurRadius;
KX_VARYING highp vec2 uv;
#if PASS == 0
void main() {
  // pass 0: blended along the edges
  kx_FragColor = soften(uv, 1.0 / 16.0, clamp(_OffsetScale * 2.5, 0.0, 1.0), max(_BlurRadius / 18.0, 0.5), true);
}
#elif PASS == 1
void main() {
  // pass 1: what the blend changes, as grey
  highp float d = length(soften(uv, 1.0 / 16.0, 1.0, max(_BlurRadius / 18.0, 0.5), true).rgb - KX_TEXTURE(_MainTex, uv).rgb);
  kx_FragColor = vec4(d, d, d, 1.0);
}
#endif
#endif
