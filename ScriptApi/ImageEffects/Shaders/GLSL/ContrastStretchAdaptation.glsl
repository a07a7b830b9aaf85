// The programs of "Hidden/Contrast Stretch Adaptation" (ContrastStretchAdaptation.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _CurTex;
uniform highp vec4 _AdaptParams;
KX_VARYING highp vec2 uv;
void main() {
  // x the share of the way, y the narrowest and z the widest range
  highp vec2 range = mix(KX_TEXTURE(_MainTex, uv).rg, KX_TEXTURE(_CurTex, vec2(0.5)).rg, _AdaptParams.x);
  highp float width = clamp(range.y - range.x, _AdaptParams.y, _AdaptParams.z);
  highp float low = clamp(min(range.x, 1.0 - width), 0.0, 1.0);
  kx_FragColor = vec4(low, low + width, 0.0, 1.0);
}
#endif
