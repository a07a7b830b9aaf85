// The programs of "Hidden/Crease Apply" (CreaseApply.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _FullDepth;
uniform lowp sampler2D _BlurredDepth;
uniform highp float _Strength;
KX_VARYING highp vec2 uv;
void main() {
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp float crease = KX_TEXTURE(_BlurredDepth, uv).r - KX_TEXTURE(_FullDepth, uv).r;
  kx_FragColor = vec4(c.rgb * clamp(1.0 - max(crease, 0.0) * _Strength * 50.0, 0.0, 1.0), c.a);
}
#endif
