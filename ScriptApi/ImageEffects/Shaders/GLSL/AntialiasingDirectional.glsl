// The programs of "Hidden/Antialiasing Directional" (AntialiasingDirectional.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
const highp vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The pixel blended towards its neighbours `radius` texels away by
// `amount` where their luminance spans more than `threshold`; flat
// regions come out exactly as they went in.
highp vec4 soften(highp vec2 p, highp float threshold, highp float amount, highp float radius, bool diagonals) {
  highp vec2 o = _MainTex_TexelSize.xy * radius;
  highp vec4 c = KX_TEXTURE(_MainTex, p);
  highp vec4 n = KX_TEXTURE(_MainTex, p + vec2(0.0, o.y));
  highp vec4 s = KX_TEXTURE(_MainTex, p - vec2(0.0, o.y));
  highp vec4 e = KX_TEXTURE(_MainTex, p + vec2(o.x, 0.0));
  highp vec4 w = KX_TEXTURE(_MainTex, p - vec2(o.x, 0.0));
  highp float l = dot(c.rgb, kLuma);
  highp vec4 ln = vec4(dot(n.rgb, kLuma), dot(s.rgb, kLuma), dot(e.rgb, kLuma), dot(w.rgb, kLuma));
  highp float span = max(max(max(ln.x, ln.y), max(ln.z, ln.w)), l) - min(min(min(ln.x, ln.y), min(ln.z, ln.w)), l);
  highp vec4 sum = c + n + s + e + w;
  highp float count = 5.0;
  if (diagonals) {
    sum += KX_TEXTURE(_MainTex, p + o) + KX_TEXTURE(_MainTex, p - o) + KX_TEXTURE(_MainTex, p + vec2(o.x, -o.y)) + KX_TEXTURE(_MainTex, p - vec2(o.x, -o.y));
    count = 9.0;
  }
  return span <= threshold ? c : mix(c, sum / count, amount);
}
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
