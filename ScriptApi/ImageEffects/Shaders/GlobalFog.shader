Shader "Hidden/Global Fog" {
Properties { _MainTex ("Base (RGB)", 2D) = "black" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _FrustumCornersWS;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
out highp vec3 ray;
void main() {
  // the vertex z is the row of this corner's ray in the corners matrix
  int row = int(_glesVertex.z + 0.5);
  ray = vec3(_FrustumCornersWS[0][row], _FrustumCornersWS[1][row], _FrustumCornersWS[2][row]);
  gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0);
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _HeightParams;
uniform highp vec4 _DistanceParams;
uniform highp vec4 _SceneFogParams;
uniform highp vec4 _SceneFogMode;
uniform highp vec4 kyvex_FogColor;
in highp vec3 ray;
in highp vec2 uv;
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
highp float Depth01() { return 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y); }
out highp vec4 _glesFragColor;
void main() {
  // distance and height fog
  highp vec4 c = texture(_MainTex, uv);
  highp float depth01 = Depth01();
  highp vec3 toPixel = depth01 * ray;
  highp vec3 pixel = _CameraWS.xyz + toPixel;
  highp float v = DistanceVisibility(toPixel, depth01) * HeightVisibility(toPixel, pixel);
  _glesFragColor = vec4(mix(kyvex_FogColor.rgb, c.rgb, v), c.a);
}
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _FrustumCornersWS;
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
varying highp vec2 uv;
varying highp vec3 ray;
void main() {
  // the vertex z is the row of this corner's ray in the corners matrix
  int row = int(_glesVertex.z + 0.5);
  ray = vec3(_FrustumCornersWS[0][row], _FrustumCornersWS[1][row], _FrustumCornersWS[2][row]);
  gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0);
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _HeightParams;
uniform highp vec4 _DistanceParams;
uniform highp vec4 _SceneFogParams;
uniform highp vec4 _SceneFogMode;
uniform highp vec4 kyvex_FogColor;
varying highp vec3 ray;
varying highp vec2 uv;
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
highp float Depth01() { return 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y); }
void main() {
  // distance and height fog
  highp vec4 c = texture2D(_MainTex, uv);
  highp float depth01 = Depth01();
  highp vec3 toPixel = depth01 * ray;
  highp vec3 pixel = _CameraWS.xyz + toPixel;
  highp float v = DistanceVisibility(toPixel, depth01) * HeightVisibility(toPixel, pixel);
  gl_FragColor = vec4(mix(kyvex_FogColor.rgb, c.rgb, v), c.a);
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
uniform highp mat4 _FrustumCornersWS;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
out highp vec3 ray;
void main() {
  // the vertex z is the row of this corner's ray in the corners matrix
  int row = int(_glesVertex.z + 0.5);
  ray = vec3(_FrustumCornersWS[0][row], _FrustumCornersWS[1][row], _FrustumCornersWS[2][row]);
  gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0);
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _HeightParams;
uniform highp vec4 _DistanceParams;
uniform highp vec4 _SceneFogParams;
uniform highp vec4 _SceneFogMode;
uniform highp vec4 kyvex_FogColor;
in highp vec3 ray;
in highp vec2 uv;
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
highp float Depth01() { return 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y); }
out highp vec4 _glesFragColor;
void main() {
  // distance fog only
  highp vec4 c = texture(_MainTex, uv);
  highp float depth01 = Depth01();
  highp vec3 toPixel = depth01 * ray;
  highp vec3 pixel = _CameraWS.xyz + toPixel;
  highp float v = DistanceVisibility(toPixel, depth01);
  _glesFragColor = vec4(mix(kyvex_FogColor.rgb, c.rgb, v), c.a);
}
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _FrustumCornersWS;
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
varying highp vec2 uv;
varying highp vec3 ray;
void main() {
  // the vertex z is the row of this corner's ray in the corners matrix
  int row = int(_glesVertex.z + 0.5);
  ray = vec3(_FrustumCornersWS[0][row], _FrustumCornersWS[1][row], _FrustumCornersWS[2][row]);
  gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0);
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _HeightParams;
uniform highp vec4 _DistanceParams;
uniform highp vec4 _SceneFogParams;
uniform highp vec4 _SceneFogMode;
uniform highp vec4 kyvex_FogColor;
varying highp vec3 ray;
varying highp vec2 uv;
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
highp float Depth01() { return 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y); }
void main() {
  // distance fog only
  highp vec4 c = texture2D(_MainTex, uv);
  highp float depth01 = Depth01();
  highp vec3 toPixel = depth01 * ray;
  highp vec3 pixel = _CameraWS.xyz + toPixel;
  highp float v = DistanceVisibility(toPixel, depth01);
  gl_FragColor = vec4(mix(kyvex_FogColor.rgb, c.rgb, v), c.a);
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
uniform highp mat4 _FrustumCornersWS;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
out highp vec3 ray;
void main() {
  // the vertex z is the row of this corner's ray in the corners matrix
  int row = int(_glesVertex.z + 0.5);
  ray = vec3(_FrustumCornersWS[0][row], _FrustumCornersWS[1][row], _FrustumCornersWS[2][row]);
  gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0);
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _HeightParams;
uniform highp vec4 _DistanceParams;
uniform highp vec4 _SceneFogParams;
uniform highp vec4 _SceneFogMode;
uniform highp vec4 kyvex_FogColor;
in highp vec3 ray;
in highp vec2 uv;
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
highp float Depth01() { return 1.0 / (_DepthParams.x * texture(_CameraDepthTexture, uv).r + _DepthParams.y); }
out highp vec4 _glesFragColor;
void main() {
  // height fog only
  highp vec4 c = texture(_MainTex, uv);
  highp float depth01 = Depth01();
  highp vec3 toPixel = depth01 * ray;
  highp vec3 pixel = _CameraWS.xyz + toPixel;
  highp float v = HeightVisibility(toPixel, pixel);
  _glesFragColor = vec4(mix(kyvex_FogColor.rgb, c.rgb, v), c.a);
}
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _FrustumCornersWS;
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
varying highp vec2 uv;
varying highp vec3 ray;
void main() {
  // the vertex z is the row of this corner's ray in the corners matrix
  int row = int(_glesVertex.z + 0.5);
  ray = vec3(_FrustumCornersWS[0][row], _FrustumCornersWS[1][row], _FrustumCornersWS[2][row]);
  gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0);
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _HeightParams;
uniform highp vec4 _DistanceParams;
uniform highp vec4 _SceneFogParams;
uniform highp vec4 _SceneFogMode;
uniform highp vec4 kyvex_FogColor;
varying highp vec3 ray;
varying highp vec2 uv;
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
highp float Depth01() { return 1.0 / (_DepthParams.x * texture2D(_CameraDepthTexture, uv).r + _DepthParams.y); }
void main() {
  // height fog only
  highp vec4 c = texture2D(_MainTex, uv);
  highp float depth01 = Depth01();
  highp vec3 toPixel = depth01 * ray;
  highp vec3 pixel = _CameraWS.xyz + toPixel;
  highp float v = HeightVisibility(toPixel, pixel);
  gl_FragColor = vec4(mix(kyvex_FogColor.rgb, c.rgb, v), c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
