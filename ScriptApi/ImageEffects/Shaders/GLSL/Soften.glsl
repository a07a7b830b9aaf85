// The antialiasing passes' shared filter (fragment stage): the source
// image, its texel size and the luminance weights, and soften().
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
#endif
