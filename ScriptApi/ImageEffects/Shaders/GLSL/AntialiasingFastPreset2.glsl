// The programs of "Hidden/Antialiasing Fast Preset 2" (AntialiasingFastPreset2.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#include "Soften.glsl"
#ifdef FRAGMENT
uniform highp float _EdgeThresholdMin;
uniform highp float _EdgeThreshold;
uniform highp float _EdgeSharpness;
KX_VARYING highp vec2 uv;
void main() {
  highp float l = dot(KX_TEXTURE(_MainTex, uv).rgb, kLuma);
  kx_FragColor = soften(uv, max(_EdgeThresholdMin, l * _EdgeThreshold), clamp(2.0 / max(_EdgeSharpness, 1.0), 0.0, 1.0), 1.0, false);
}
#endif
