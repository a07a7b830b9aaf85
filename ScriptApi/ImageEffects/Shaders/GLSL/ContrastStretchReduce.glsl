// The programs of "Hidden/Contrast Stretch Reduction" (ContrastStretchReduce.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
KX_VARYING highp vec2 uv;
void main() {
  // the smallest luminance in red, the largest in green, of the 2 x 2 block
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  lowp vec4 a = KX_TEXTURE(_MainTex, uv + vec2(-o.x, -o.y));
  lowp vec4 b = KX_TEXTURE(_MainTex, uv + vec2(o.x, -o.y));
  lowp vec4 c = KX_TEXTURE(_MainTex, uv + vec2(-o.x, o.y));
  lowp vec4 d = KX_TEXTURE(_MainTex, uv + vec2(o.x, o.y));
  kx_FragColor = vec4(min(min(a.r, b.r), min(c.r, d.r)), max(max(a.g, b.g), max(c.g, d.g)), 0.0, 1.0);
}
#endif
