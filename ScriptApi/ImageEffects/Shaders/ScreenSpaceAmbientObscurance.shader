Shader "Hidden/Screen Space Ambient Obscurance" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _AOTex ("Obscurance", 2D) = "white" {} }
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
in highp vec2 uv;
// The view-space position of a screen point, through the inverse projection.
highp vec3 ViewPosition(highp vec2 p) {
  highp float d = texture(_CameraDepthTexture, p).r;
  highp vec4 v = _ProjectionInv * vec4(p * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return v.xyz / v.w;
}
out highp vec4 _glesFragColor;
void main() {
  // obscurance: neighbours within the radius that rise above the tangent
  // plane (rebuilt from the position's derivatives) hide the sky
  highp vec3 c = ViewPosition(uv);
  highp vec3 n = normalize(cross(dFdx(c), dFdy(c)));
  highp float angle = texture(_RandomTexture, uv * 4.0).r * 6.2831853;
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
  _glesFragColor = vec4(vec3(ao), 1.0);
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
#extension GL_OES_standard_derivatives : require
precision highp float;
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
varying highp vec2 uv;
// The view-space position of a screen point, through the inverse projection.
highp vec3 ViewPosition(highp vec2 p) {
  highp float d = texture2D(_CameraDepthTexture, p).r;
  highp vec4 v = _ProjectionInv * vec4(p * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return v.xyz / v.w;
}
void main() {
  // obscurance: neighbours within the radius that rise above the tangent
  // plane (rebuilt from the position's derivatives) hide the sky
  highp vec3 c = ViewPosition(uv);
  highp vec3 n = normalize(cross(dFdx(c), dFdy(c)));
  highp float angle = texture2D(_RandomTexture, uv * 4.0).r * 6.2831853;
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
  gl_FragColor = vec4(vec3(ao), 1.0);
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
in highp vec2 uv;
// The view-space position of a screen point, through the inverse projection.
highp vec3 ViewPosition(highp vec2 p) {
  highp float d = texture(_CameraDepthTexture, p).r;
  highp vec4 v = _ProjectionInv * vec4(p * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return v.xyz / v.w;
}
out highp vec4 _glesFragColor;
void main() {
  // blur along the axis, weighted down where depth jumps
  highp float d0 = texture(_CameraDepthTexture, uv).r;
  highp vec2 o = _Axis.xy * _MainTex_TexelSize.xy;
  highp float sum = 0.0, weight = 0.0;
  for (int i = -2; i <= 2; ++i) {
    highp vec2 p = uv + o * float(i);
    highp float w = (3.0 - abs(float(i))) * max(0.0, 1.0 - abs(texture(_CameraDepthTexture, p).r - d0) * _BlurFilterDistance * 100.0);
    sum += texture(_MainTex, p).r * w;
    weight += w;
  }
  _glesFragColor = vec4(vec3(sum / max(weight, 0.0001)), 1.0);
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
varying highp vec2 uv;
// The view-space position of a screen point, through the inverse projection.
highp vec3 ViewPosition(highp vec2 p) {
  highp float d = texture2D(_CameraDepthTexture, p).r;
  highp vec4 v = _ProjectionInv * vec4(p * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return v.xyz / v.w;
}
void main() {
  // blur along the axis, weighted down where depth jumps
  highp float d0 = texture2D(_CameraDepthTexture, uv).r;
  highp vec2 o = _Axis.xy * _MainTex_TexelSize.xy;
  highp float sum = 0.0, weight = 0.0;
  for (int i = -2; i <= 2; ++i) {
    highp vec2 p = uv + o * float(i);
    highp float w = (3.0 - abs(float(i))) * max(0.0, 1.0 - abs(texture2D(_CameraDepthTexture, p).r - d0) * _BlurFilterDistance * 100.0);
    sum += texture2D(_MainTex, p).r * w;
    weight += w;
  }
  gl_FragColor = vec4(vec3(sum / max(weight, 0.0001)), 1.0);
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
in highp vec2 uv;
// The view-space position of a screen point, through the inverse projection.
highp vec3 ViewPosition(highp vec2 p) {
  highp float d = texture(_CameraDepthTexture, p).r;
  highp vec4 v = _ProjectionInv * vec4(p * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return v.xyz / v.w;
}
out highp vec4 _glesFragColor;
void main() {
  // composite: the image times the obscurance
  highp vec4 c = texture(_MainTex, uv);
  _glesFragColor = vec4(c.rgb * texture(_AOTex, uv).r, c.a);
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
varying highp vec2 uv;
// The view-space position of a screen point, through the inverse projection.
highp vec3 ViewPosition(highp vec2 p) {
  highp float d = texture2D(_CameraDepthTexture, p).r;
  highp vec4 v = _ProjectionInv * vec4(p * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return v.xyz / v.w;
}
void main() {
  // composite: the image times the obscurance
  highp vec4 c = texture2D(_MainTex, uv);
  gl_FragColor = vec4(c.rgb * texture2D(_AOTex, uv).r, c.a);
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
in highp vec2 uv;
// The view-space position of a screen point, through the inverse projection.
highp vec3 ViewPosition(highp vec2 p) {
  highp float d = texture(_CameraDepthTexture, p).r;
  highp vec4 v = _ProjectionInv * vec4(p * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return v.xyz / v.w;
}
out highp vec4 _glesFragColor;
void main() {
  // unused slot: a copy
  _glesFragColor = texture(_MainTex, uv);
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
varying highp vec2 uv;
// The view-space position of a screen point, through the inverse projection.
highp vec3 ViewPosition(highp vec2 p) {
  highp float d = texture2D(_CameraDepthTexture, p).r;
  highp vec4 v = _ProjectionInv * vec4(p * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return v.xyz / v.w;
}
void main() {
  // unused slot: a copy
  gl_FragColor = texture2D(_MainTex, uv);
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
in highp vec2 uv;
// The view-space position of a screen point, through the inverse projection.
highp vec3 ViewPosition(highp vec2 p) {
  highp float d = texture(_CameraDepthTexture, p).r;
  highp vec4 v = _ProjectionInv * vec4(p * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return v.xyz / v.w;
}
out highp vec4 _glesFragColor;
void main() {
  // upsample from the reduced target
  _glesFragColor = texture(_MainTex, uv);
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
varying highp vec2 uv;
// The view-space position of a screen point, through the inverse projection.
highp vec3 ViewPosition(highp vec2 p) {
  highp float d = texture2D(_CameraDepthTexture, p).r;
  highp vec4 v = _ProjectionInv * vec4(p * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return v.xyz / v.w;
}
void main() {
  // upsample from the reduced target
  gl_FragColor = texture2D(_MainTex, uv);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
