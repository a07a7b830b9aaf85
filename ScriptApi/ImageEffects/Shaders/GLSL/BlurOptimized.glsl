// The programs of "Hidden/Fast Blur" (BlurOptimized.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#include "GaussianBlur.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Parameter;
KX_VARYING highp vec2 uv;
#if PASS == 0
void main() {
  highp vec2 o = _MainTex_TexelSize.xy * _Parameter.x * 0.5;
  kx_FragColor = (KX_TEXTURE(_MainTex, uv + o) + KX_TEXTURE(_MainTex, uv - o) + KX_TEXTURE(_MainTex, uv + vec2(o.x, -o.y)) + KX_TEXTURE(_MainTex, uv - vec2(o.x, -o.y))) * 0.25;
}
#elif PASS == 1
void main() {
  highp vec2 step = vec2(0.0, 1.0) * _MainTex_TexelSize.xy * _Parameter.x;
  kx_FragColor = gaussian7(_MainTex, uv, step);
}
#elif PASS == 2
void main() {
  highp vec2 step = vec2(1.0, 0.0) * _MainTex_TexelSize.xy * _Parameter.x;
  kx_FragColor = gaussian7(_MainTex, uv, step);
}
#elif PASS == 3
void main() {
  highp vec2 step = vec2(0.0, 1.0) * _MainTex_TexelSize.xy * _Parameter.x;
  kx_FragColor = gaussian5(_MainTex, uv, step);
}
#elif PASS == 4
void main() {
  highp vec2 step = vec2(1.0, 0.0) * _MainTex_TexelSize.xy * _Parameter.x;
  kx_FragColor = gaussian5(_MainTex, uv, step);
}
#endif
#endif
