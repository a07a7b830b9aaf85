// The programs of "Hidden/Edge Detect" (EdgeDetect.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Exponent;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The image, towards the background by the edges-only amount, black on an edge.
lowp vec4 outline(highp vec2 p, highp float edge) {
  lowp vec4 c = KX_TEXTURE(_MainTex, p);
  return vec4(mix(c.rgb, _BgColor.rgb, _BgFade) * (1.0 - clamp(edge, 0.0, 1.0)), c.a);
}
highp vec2 tap(highp vec2 p, highp float x, highp float y) { return p + vec2(x, y) * _MainTex_TexelSize.xy * _SampleDistance; }
// The depth-and-normals texture at p: the stereographic normal in x and y,
// and in z the depth as a share of the far plane from both of its bytes.
highp vec3 DepthNormal(highp vec2 p) {
  highp vec4 s = KX_TEXTURE(_CameraDepthNormalsTexture, p);
  return vec3(s.xy, s.z + s.w / 255.0);
}
// How much two depth-and-normals samples differ: the normals' change and
// the depths' change relative to the nearer one (so that a step counts the
// same at any distance and for any far plane), each times its sensitivity.
highp float Difference(highp vec3 a, highp vec3 b) {
  return length(a.xy - b.xy) * _Sensitivity.y + abs(a.z - b.z) / max(min(a.z, b.z), 0.00001) * _Sensitivity.x;
}
KX_VARYING highp vec2 uv;
#if PASS == 0
void main() {
  // pass 0: depth and normals, triangle
  highp vec3 c = DepthNormal(uv);
  highp float e = Difference(c, DepthNormal(tap(uv, 1.0, 0.0))) + Difference(c, DepthNormal(tap(uv, 0.0, 1.0)));
  kx_FragColor = outline(uv, step(0.1, e));
}
#elif PASS == 1
void main() {
  // pass 1: depth and normals, Roberts cross
  highp float e = Difference(DepthNormal(tap(uv, -1.0, -1.0)), DepthNormal(tap(uv, 1.0, 1.0))) +
                  Difference(DepthNormal(tap(uv, 1.0, -1.0)), DepthNormal(tap(uv, -1.0, 1.0)));
  kx_FragColor = outline(uv, step(0.1, e));
}
#elif PASS == 2
void main() {
  // pass 2: depth, Sobel
  highp float gx = 0.0, gy = 0.0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      highp float d = KX_TEXTURE(_CameraDepthTexture, tap(uv, float(i), float(j))).r;
      highp float w = (i == 0 || j == 0) ? 2.0 : 1.0;
      gx += float(i) * w * d;
      gy += float(j) * w * d;
    }
  kx_FragColor = outline(uv, pow(clamp(length(vec2(gx, gy)) * _Sensitivity.x * 20.0, 0.0, 1.0), _Exponent));
}
#elif PASS == 3
void main() {
  // pass 3: depth, Sobel with the centre weighted
  highp float gx = 0.0, gy = 0.0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      highp float d = KX_TEXTURE(_CameraDepthTexture, tap(uv, float(i), float(j))).r;
      highp float w = (i == 0 || j == 0) ? 10.0 : 3.0;
      gx += float(i) * w * d;
      gy += float(j) * w * d;
    }
  kx_FragColor = outline(uv, pow(clamp(length(vec2(gx, gy)) * _Sensitivity.x * 5.0, 0.0, 1.0), _Exponent));
}
#elif PASS == 4
void main() {
  // pass 4: colour luminance
  highp float n = dot(KX_TEXTURE(_MainTex, tap(uv, 0.0, 1.0)).rgb, kLuma);
  highp float s = dot(KX_TEXTURE(_MainTex, tap(uv, 0.0, -1.0)).rgb, kLuma);
  highp float e = dot(KX_TEXTURE(_MainTex, tap(uv, 1.0, 0.0)).rgb, kLuma);
  highp float w = dot(KX_TEXTURE(_MainTex, tap(uv, -1.0, 0.0)).rgb, kLuma);
  kx_FragColor = outline(uv, step(_Threshold, max(abs(n - s), abs(e - w))));
}
#endif
#endif
