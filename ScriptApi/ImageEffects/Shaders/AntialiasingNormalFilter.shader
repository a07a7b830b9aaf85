Shader "Hidden/Antialiasing Normal Filter" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
const highp vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The pixel blended towards its neighbours `radius` texels away by
// `amount` where their luminance spans more than `threshold`; flat
// regions come out exactly as they went in.
highp vec4 soften(highp vec2 p, highp float threshold, highp float amount, highp float radius, bool diagonals) {
  highp vec2 o = _MainTex_TexelSize.xy * radius;
  highp vec4 c = texture(_MainTex, p);
  highp vec4 n = texture(_MainTex, p + vec2(0.0, o.y));
  highp vec4 s = texture(_MainTex, p - vec2(0.0, o.y));
  highp vec4 e = texture(_MainTex, p + vec2(o.x, 0.0));
  highp vec4 w = texture(_MainTex, p - vec2(o.x, 0.0));
  highp float l = dot(c.rgb, kLuma);
  highp vec4 ln = vec4(dot(n.rgb, kLuma), dot(s.rgb, kLuma), dot(e.rgb, kLuma), dot(w.rgb, kLuma));
  highp float span = max(max(max(ln.x, ln.y), max(ln.z, ln.w)), l) - min(min(min(ln.x, ln.y), min(ln.z, ln.w)), l);
  highp vec4 sum = c + n + s + e + w;
  highp float count = 5.0;
  if (diagonals) {
    sum += texture(_MainTex, p + o) + texture(_MainTex, p - o) + texture(_MainTex, p + vec2(o.x, -o.y)) + texture(_MainTex, p - vec2(o.x, -o.y));
    count = 9.0;
  }
  return span <= threshold ? c : mix(c, sum / count, amount);
}
uniform highp float _OffsetScale;
uniform highp float _BlurRadius;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 0: blended along the edges
  _glesFragColor = soften(uv, 1.0 / 16.0, clamp(_OffsetScale * 2.5, 0.0, 1.0), max(_BlurRadius / 18.0, 0.5), true);
}
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
varying highp vec2 uv;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
const highp vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The pixel blended towards its neighbours `radius` texels away by
// `amount` where their luminance spans more than `threshold`; flat
// regions come out exactly as they went in.
highp vec4 soften(highp vec2 p, highp float threshold, highp float amount, highp float radius, bool diagonals) {
  highp vec2 o = _MainTex_TexelSize.xy * radius;
  highp vec4 c = texture2D(_MainTex, p);
  highp vec4 n = texture2D(_MainTex, p + vec2(0.0, o.y));
  highp vec4 s = texture2D(_MainTex, p - vec2(0.0, o.y));
  highp vec4 e = texture2D(_MainTex, p + vec2(o.x, 0.0));
  highp vec4 w = texture2D(_MainTex, p - vec2(o.x, 0.0));
  highp float l = dot(c.rgb, kLuma);
  highp vec4 ln = vec4(dot(n.rgb, kLuma), dot(s.rgb, kLuma), dot(e.rgb, kLuma), dot(w.rgb, kLuma));
  highp float span = max(max(max(ln.x, ln.y), max(ln.z, ln.w)), l) - min(min(min(ln.x, ln.y), min(ln.z, ln.w)), l);
  highp vec4 sum = c + n + s + e + w;
  highp float count = 5.0;
  if (diagonals) {
    sum += texture2D(_MainTex, p + o) + texture2D(_MainTex, p - o) + texture2D(_MainTex, p + vec2(o.x, -o.y)) + texture2D(_MainTex, p - vec2(o.x, -o.y));
    count = 9.0;
  }
  return span <= threshold ? c : mix(c, sum / count, amount);
}
uniform highp float _OffsetScale;
uniform highp float _BlurRadius;
varying highp vec2 uv;
void main() {
  // pass 0: blended along the edges
  gl_FragColor = soften(uv, 1.0 / 16.0, clamp(_OffsetScale * 2.5, 0.0, 1.0), max(_BlurRadius / 18.0, 0.5), true);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ZWrite Off 
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
const highp vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The pixel blended towards its neighbours `radius` texels away by
// `amount` where their luminance spans more than `threshold`; flat
// regions come out exactly as they went in.
highp vec4 soften(highp vec2 p, highp float threshold, highp float amount, highp float radius, bool diagonals) {
  highp vec2 o = _MainTex_TexelSize.xy * radius;
  highp vec4 c = texture(_MainTex, p);
  highp vec4 n = texture(_MainTex, p + vec2(0.0, o.y));
  highp vec4 s = texture(_MainTex, p - vec2(0.0, o.y));
  highp vec4 e = texture(_MainTex, p + vec2(o.x, 0.0));
  highp vec4 w = texture(_MainTex, p - vec2(o.x, 0.0));
  highp float l = dot(c.rgb, kLuma);
  highp vec4 ln = vec4(dot(n.rgb, kLuma), dot(s.rgb, kLuma), dot(e.rgb, kLuma), dot(w.rgb, kLuma));
  highp float span = max(max(max(ln.x, ln.y), max(ln.z, ln.w)), l) - min(min(min(ln.x, ln.y), min(ln.z, ln.w)), l);
  highp vec4 sum = c + n + s + e + w;
  highp float count = 5.0;
  if (diagonals) {
    sum += texture(_MainTex, p + o) + texture(_MainTex, p - o) + texture(_MainTex, p + vec2(o.x, -o.y)) + texture(_MainTex, p - vec2(o.x, -o.y));
    count = 9.0;
  }
  return span <= threshold ? c : mix(c, sum / count, amount);
}
uniform highp float _OffsetScale;
uniform highp float _BlurRadius;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 1: what the blend changes, as grey
  highp float d = length(soften(uv, 1.0 / 16.0, 1.0, max(_BlurRadius / 18.0, 0.5), true).rgb - texture(_MainTex, uv).rgb);
  _glesFragColor = vec4(d, d, d, 1.0);
}
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
varying highp vec2 uv;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
const highp vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The pixel blended towards its neighbours `radius` texels away by
// `amount` where their luminance spans more than `threshold`; flat
// regions come out exactly as they went in.
highp vec4 soften(highp vec2 p, highp float threshold, highp float amount, highp float radius, bool diagonals) {
  highp vec2 o = _MainTex_TexelSize.xy * radius;
  highp vec4 c = texture2D(_MainTex, p);
  highp vec4 n = texture2D(_MainTex, p + vec2(0.0, o.y));
  highp vec4 s = texture2D(_MainTex, p - vec2(0.0, o.y));
  highp vec4 e = texture2D(_MainTex, p + vec2(o.x, 0.0));
  highp vec4 w = texture2D(_MainTex, p - vec2(o.x, 0.0));
  highp float l = dot(c.rgb, kLuma);
  highp vec4 ln = vec4(dot(n.rgb, kLuma), dot(s.rgb, kLuma), dot(e.rgb, kLuma), dot(w.rgb, kLuma));
  highp float span = max(max(max(ln.x, ln.y), max(ln.z, ln.w)), l) - min(min(min(ln.x, ln.y), min(ln.z, ln.w)), l);
  highp vec4 sum = c + n + s + e + w;
  highp float count = 5.0;
  if (diagonals) {
    sum += texture2D(_MainTex, p + o) + texture2D(_MainTex, p - o) + texture2D(_MainTex, p + vec2(o.x, -o.y)) + texture2D(_MainTex, p - vec2(o.x, -o.y));
    count = 9.0;
  }
  return span <= threshold ? c : mix(c, sum / count, amount);
}
uniform highp float _OffsetScale;
uniform highp float _BlurRadius;
varying highp vec2 uv;
void main() {
  // pass 1: what the blend changes, as grey
  highp float d = length(soften(uv, 1.0 / 16.0, 1.0, max(_BlurRadius / 18.0, 0.5), true).rgb - texture2D(_MainTex, uv).rgb);
  gl_FragColor = vec4(d, d, d, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
