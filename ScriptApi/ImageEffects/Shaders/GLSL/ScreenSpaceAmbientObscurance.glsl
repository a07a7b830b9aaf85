// The programs of "Hidden/Screen Space Ambient Obscurance" (ScreenSpaceAmbientObscurance.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _RandomTexture;
uniform highp sampler2D _AOTex;
uniform highp vec4 _ProjInfo;
uniform highp mat4 _ProjectionInv;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
uniform highp float _BlurFilterDistance;
uniform highp vec4 _Axis;
KX_VARYING highp vec2 uv;
// The view-space position of a screen point, through the inverse projection.
highp vec3 ViewPosition(highp vec2 p) {
  highp float d = KX_TEXTURE(_CameraDepthTexture, p).r;
  highp vec4 v = _ProjectionInv * vec4(p * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return v.xyz / v.w;
}
#if PASS == 0
void main() {
  // obscurance: neighbours within the radius that rise above the tangent
  // plane (rebuilt from the position's derivatives) hide the sky
  highp vec3 c = ViewPosition(uv);
  highp vec3 n = normalize(cross(dFdx(c), dFdy(c)));
  highp float angle = KX_TEXTURE(_RandomTexture, uv * 4.0).r * 6.2831853;
  highp float sum = 0.0;
  for (int i = 0; i < 11; ++i) {
    highp float a = angle + float(i) * 2.3999632;
    highp float r = (float(i) + 0.5) / 11.0;
    highp vec2 o = vec2(cos(a), sin(a)) * r * _Radius / max(abs(c.z), 0.1);
    highp vec3 v = ViewPosition(uv + o) - c;
    highp float vv = dot(v, v);
    highp float vn = dot(v, n);
    highp float f = max(_Radius2 - vv, 0.0);
    sum += f * f * f * max((vn - 0.01) / (0.01 + vv), 0.0);
  }
  highp float ao = max(0.0, 1.0 - sum * _Intensity * (5.0 / (_Radius2 * _Radius2 * _Radius2 * 11.0)));
  kx_FragColor = vec4(vec3(ao), 1.0);
}
#elif PASS == 1
void main() {
  // blur along the axis, weighted down where depth jumps
  highp float d0 = KX_TEXTURE(_CameraDepthTexture, uv).r;
  highp vec2 o = _Axis.xy * _MainTex_TexelSize.xy;
  highp float sum = 0.0, weight = 0.0;
  for (int i = -2; i <= 2; ++i) {
    highp vec2 p = uv + o * float(i);
    highp float w = (3.0 - abs(float(i))) * max(0.0, 1.0 - abs(KX_TEXTURE(_CameraDepthTexture, p).r - d0) * _BlurFilterDistance * 100.0);
    sum += KX_TEXTURE(_MainTex, p).r * w;
    weight += w;
  }
  kx_FragColor = vec4(vec3(sum / max(weight, 0.0001)), 1.0);
}
#elif PASS == 2
void main() {
  // composite: the image times the obscurance
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = vec4(c.rgb * KX_TEXTURE(_AOTex, uv).r, c.a);
}
#elif PASS == 3
void main() {
  // unused slot: a copy
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#elif PASS == 4
void main() {
  // upsample from the reduced target
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#endif
#endif
