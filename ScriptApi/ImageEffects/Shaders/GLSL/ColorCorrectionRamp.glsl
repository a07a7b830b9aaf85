// The programs of "Hidden/Color Correction Ramp" (ColorCorrectionRamp.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _RampTex;
KX_VARYING highp vec2 uv;
void main() {
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = vec4(KX_TEXTURE(_RampTex, vec2(c.r, 0.5)).r, KX_TEXTURE(_RampTex, vec2(c.g, 0.5)).g,
                        KX_TEXTURE(_RampTex, vec2(c.b, 0.5)).b, c.a);
}
#endif
