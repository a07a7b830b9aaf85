// The programs of "Hidden/Global Fog" (GlobalFog.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#ifdef VERTEX
uniform highp mat4 _FrustumCornersWS;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
KX_VARYING highp vec2 uv;
KX_VARYING highp vec3 ray;
void main() {
  // the vertex z is the row of this corner's ray in the corners matrix
  int row = int(_glesVertex.z + 0.5);
  ray = vec3(_FrustumCornersWS[0][row], _FrustumCornersWS[1][row], _FrustumCornersWS[2][row]);
  gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0);
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _HeightParams;
uniform highp vec4 _DistanceParams;
uniform highp vec4 _SceneFogParams;
uniform highp vec4 _SceneFogMode;
uniform highp vec4 kyvex_FogColor;
KX_VARYING highp vec3 ray;
KX_VARYING highp vec2 uv;
// The share of the colour left by distance fog: the scene's fog law
// (1 linear, 2 exponential, 3 exponential squared) over the view depth or,
// when asked, the radial distance, pushed away by the start offset.
highp float DistanceVisibility(highp vec3 toPixel, highp float depth01) {
  highp float d = _SceneFogMode.y > 0.5 ? length(toPixel) : depth01 * _DepthParams.z;
  d = max(0.0, d + _DistanceParams.x);
  highp float v = 1.0;
  if (_SceneFogMode.x < 1.5) v = d * _SceneFogParams.z + _SceneFogParams.w;
  else if (_SceneFogMode.x < 2.5) v = exp2(-_SceneFogParams.y * d);
  else { highp float e = _SceneFogParams.x * d; v = exp2(-e * e); }
  return clamp(v, 0.0, 1.0);
}
// The share left by height fog below _HeightParams.x along the path from
// the camera to the pixel (k = 1 when the camera is inside the fog).
highp float HeightVisibility(highp vec3 toPixel, highp vec3 pixel) {
  highp float fdotp = pixel.y - _HeightParams.x;
  highp float fdotc = _HeightParams.y;
  highp float k = _HeightParams.z;
  highp float c1 = k * (fdotp + fdotc);
  highp float c2 = (1.0 - 2.0 * k) * fdotp;
  highp float g = min(c2, 0.0);
  g = -length(toPixel) * _HeightParams.w * (c1 - g * g / abs(toPixel.y + 1.0e-5));
  return clamp(exp2(-max(g, 0.0)), 0.0, 1.0);
}
// The depth buffer value as a share of the far distance.
highp float Depth01() { return 1.0 / (_DepthParams.x * KX_TEXTURE(_CameraDepthTexture, uv).r + _DepthParams.y); }
#if PASS == 0
void main() {
  // distance and height fog
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp float depth01 = Depth01();
  highp vec3 toPixel = depth01 * ray;
  highp vec3 pixel = _CameraWS.xyz + toPixel;
  highp float v = DistanceVisibility(toPixel, depth01) * HeightVisibility(toPixel, pixel);
  kx_FragColor = vec4(mix(kyvex_FogColor.rgb, c.rgb, v), c.a);
}
#elif PASS == 1
void main() {
  // distance fog only
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp float depth01 = Depth01();
  highp vec3 toPixel = depth01 * ray;
  highp vec3 pixel = _CameraWS.xyz + toPixel;
  highp float v = DistanceVisibility(toPixel, depth01);
  kx_FragColor = vec4(mix(kyvex_FogColor.rgb, c.rgb, v), c.a);
}
#elif PASS == 2
void main() {
  // height fog only
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp float depth01 = Depth01();
  highp vec3 toPixel = depth01 * ray;
  highp vec3 pixel = _CameraWS.xyz + toPixel;
  highp float v = HeightVisibility(toPixel, pixel);
  kx_FragColor = vec4(mix(kyvex_FogColor.rgb, c.rgb, v), c.a);
}
#endif
#endif
