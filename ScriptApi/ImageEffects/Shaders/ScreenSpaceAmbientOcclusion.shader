Shader "Hidden/Screen Space Ambient Occlusion" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _RandomTexture ("Noise", 2D) = "white" {} }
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _RandomTexture;
uniform highp sampler2D _SSAO;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
in highp vec2 uv;
// The depth, as a share of the far plane, kept in z and w of the depth-and-normals texture.
highp float DepthAt(highp vec2 p) {
  highp vec2 zw = texture(_CameraDepthNormalsTexture, p).zw;
  return zw.x + zw.y / 255.0;
}
// The share of light left: samples on rings within the radius (in
// screen units at depth 1, shrinking with distance) that lie closer than
// the centre by more than the minimum delta occlude, less with distance.
highp float Occlusion(int count) {
  highp float d = DepthAt(uv);
  highp float angle = texture(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
  highp float occ = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= count) break;
    highp float a = angle + float(i) * 2.3999632;
    highp float r = _Params.x * 0.1 * (float(i) + 1.0) / float(count);
    highp vec2 p = uv + vec2(cos(a), sin(a)) * r / max(d * 4.0, 0.25);
    highp float zd = d - DepthAt(p);
    if (zd > _Params.y)
      occ += clamp(1.0 - zd * _Params.z * 4.0, 0.0, 1.0);
  }
  return clamp(1.0 - occ / float(count) * _Params.w, 0.0, 1.0);
}
out highp vec4 _glesFragColor;
void main() {
  // occlusion with 8 samples
  _glesFragColor = vec4(vec3(Occlusion(8)), 1.0);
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _RandomTexture;
uniform highp sampler2D _SSAO;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
varying highp vec2 uv;
// The depth, as a share of the far plane, kept in z and w of the depth-and-normals texture.
highp float DepthAt(highp vec2 p) {
  highp vec2 zw = texture2D(_CameraDepthNormalsTexture, p).zw;
  return zw.x + zw.y / 255.0;
}
// The share of light left: samples on rings within the radius (in
// screen units at depth 1, shrinking with distance) that lie closer than
// the centre by more than the minimum delta occlude, less with distance.
highp float Occlusion(int count) {
  highp float d = DepthAt(uv);
  highp float angle = texture2D(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
  highp float occ = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= count) break;
    highp float a = angle + float(i) * 2.3999632;
    highp float r = _Params.x * 0.1 * (float(i) + 1.0) / float(count);
    highp vec2 p = uv + vec2(cos(a), sin(a)) * r / max(d * 4.0, 0.25);
    highp float zd = d - DepthAt(p);
    if (zd > _Params.y)
      occ += clamp(1.0 - zd * _Params.z * 4.0, 0.0, 1.0);
  }
  return clamp(1.0 - occ / float(count) * _Params.w, 0.0, 1.0);
}
void main() {
  // occlusion with 8 samples
  gl_FragColor = vec4(vec3(Occlusion(8)), 1.0);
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _RandomTexture;
uniform highp sampler2D _SSAO;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
in highp vec2 uv;
// The depth, as a share of the far plane, kept in z and w of the depth-and-normals texture.
highp float DepthAt(highp vec2 p) {
  highp vec2 zw = texture(_CameraDepthNormalsTexture, p).zw;
  return zw.x + zw.y / 255.0;
}
// The share of light left: samples on rings within the radius (in
// screen units at depth 1, shrinking with distance) that lie closer than
// the centre by more than the minimum delta occlude, less with distance.
highp float Occlusion(int count) {
  highp float d = DepthAt(uv);
  highp float angle = texture(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
  highp float occ = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= count) break;
    highp float a = angle + float(i) * 2.3999632;
    highp float r = _Params.x * 0.1 * (float(i) + 1.0) / float(count);
    highp vec2 p = uv + vec2(cos(a), sin(a)) * r / max(d * 4.0, 0.25);
    highp float zd = d - DepthAt(p);
    if (zd > _Params.y)
      occ += clamp(1.0 - zd * _Params.z * 4.0, 0.0, 1.0);
  }
  return clamp(1.0 - occ / float(count) * _Params.w, 0.0, 1.0);
}
out highp vec4 _glesFragColor;
void main() {
  // occlusion with 12 samples
  _glesFragColor = vec4(vec3(Occlusion(12)), 1.0);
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _RandomTexture;
uniform highp sampler2D _SSAO;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
varying highp vec2 uv;
// The depth, as a share of the far plane, kept in z and w of the depth-and-normals texture.
highp float DepthAt(highp vec2 p) {
  highp vec2 zw = texture2D(_CameraDepthNormalsTexture, p).zw;
  return zw.x + zw.y / 255.0;
}
// The share of light left: samples on rings within the radius (in
// screen units at depth 1, shrinking with distance) that lie closer than
// the centre by more than the minimum delta occlude, less with distance.
highp float Occlusion(int count) {
  highp float d = DepthAt(uv);
  highp float angle = texture2D(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
  highp float occ = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= count) break;
    highp float a = angle + float(i) * 2.3999632;
    highp float r = _Params.x * 0.1 * (float(i) + 1.0) / float(count);
    highp vec2 p = uv + vec2(cos(a), sin(a)) * r / max(d * 4.0, 0.25);
    highp float zd = d - DepthAt(p);
    if (zd > _Params.y)
      occ += clamp(1.0 - zd * _Params.z * 4.0, 0.0, 1.0);
  }
  return clamp(1.0 - occ / float(count) * _Params.w, 0.0, 1.0);
}
void main() {
  // occlusion with 12 samples
  gl_FragColor = vec4(vec3(Occlusion(12)), 1.0);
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _RandomTexture;
uniform highp sampler2D _SSAO;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
in highp vec2 uv;
// The depth, as a share of the far plane, kept in z and w of the depth-and-normals texture.
highp float DepthAt(highp vec2 p) {
  highp vec2 zw = texture(_CameraDepthNormalsTexture, p).zw;
  return zw.x + zw.y / 255.0;
}
// The share of light left: samples on rings within the radius (in
// screen units at depth 1, shrinking with distance) that lie closer than
// the centre by more than the minimum delta occlude, less with distance.
highp float Occlusion(int count) {
  highp float d = DepthAt(uv);
  highp float angle = texture(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
  highp float occ = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= count) break;
    highp float a = angle + float(i) * 2.3999632;
    highp float r = _Params.x * 0.1 * (float(i) + 1.0) / float(count);
    highp vec2 p = uv + vec2(cos(a), sin(a)) * r / max(d * 4.0, 0.25);
    highp float zd = d - DepthAt(p);
    if (zd > _Params.y)
      occ += clamp(1.0 - zd * _Params.z * 4.0, 0.0, 1.0);
  }
  return clamp(1.0 - occ / float(count) * _Params.w, 0.0, 1.0);
}
out highp vec4 _glesFragColor;
void main() {
  // occlusion with 16 samples
  _glesFragColor = vec4(vec3(Occlusion(16)), 1.0);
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _RandomTexture;
uniform highp sampler2D _SSAO;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
varying highp vec2 uv;
// The depth, as a share of the far plane, kept in z and w of the depth-and-normals texture.
highp float DepthAt(highp vec2 p) {
  highp vec2 zw = texture2D(_CameraDepthNormalsTexture, p).zw;
  return zw.x + zw.y / 255.0;
}
// The share of light left: samples on rings within the radius (in
// screen units at depth 1, shrinking with distance) that lie closer than
// the centre by more than the minimum delta occlude, less with distance.
highp float Occlusion(int count) {
  highp float d = DepthAt(uv);
  highp float angle = texture2D(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
  highp float occ = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= count) break;
    highp float a = angle + float(i) * 2.3999632;
    highp float r = _Params.x * 0.1 * (float(i) + 1.0) / float(count);
    highp vec2 p = uv + vec2(cos(a), sin(a)) * r / max(d * 4.0, 0.25);
    highp float zd = d - DepthAt(p);
    if (zd > _Params.y)
      occ += clamp(1.0 - zd * _Params.z * 4.0, 0.0, 1.0);
  }
  return clamp(1.0 - occ / float(count) * _Params.w, 0.0, 1.0);
}
void main() {
  // occlusion with 16 samples
  gl_FragColor = vec4(vec3(Occlusion(16)), 1.0);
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _RandomTexture;
uniform highp sampler2D _SSAO;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
in highp vec2 uv;
// The depth, as a share of the far plane, kept in z and w of the depth-and-normals texture.
highp float DepthAt(highp vec2 p) {
  highp vec2 zw = texture(_CameraDepthNormalsTexture, p).zw;
  return zw.x + zw.y / 255.0;
}
// The share of light left: samples on rings within the radius (in
// screen units at depth 1, shrinking with distance) that lie closer than
// the centre by more than the minimum delta occlude, less with distance.
highp float Occlusion(int count) {
  highp float d = DepthAt(uv);
  highp float angle = texture(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
  highp float occ = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= count) break;
    highp float a = angle + float(i) * 2.3999632;
    highp float r = _Params.x * 0.1 * (float(i) + 1.0) / float(count);
    highp vec2 p = uv + vec2(cos(a), sin(a)) * r / max(d * 4.0, 0.25);
    highp float zd = d - DepthAt(p);
    if (zd > _Params.y)
      occ += clamp(1.0 - zd * _Params.z * 4.0, 0.0, 1.0);
  }
  return clamp(1.0 - occ / float(count) * _Params.w, 0.0, 1.0);
}
out highp vec4 _glesFragColor;
void main() {
  // separable blur of the occlusion along the texel offset, five taps
  highp vec2 o = _TexelOffsetScale.xy;
  highp float s = texture(_SSAO, uv).r * 0.4 + (texture(_SSAO, uv + o).r + texture(_SSAO, uv - o).r) * 0.2 +
                  (texture(_SSAO, uv + 2.0 * o).r + texture(_SSAO, uv - 2.0 * o).r) * 0.1;
  _glesFragColor = vec4(vec3(s), 1.0);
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _RandomTexture;
uniform highp sampler2D _SSAO;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
varying highp vec2 uv;
// The depth, as a share of the far plane, kept in z and w of the depth-and-normals texture.
highp float DepthAt(highp vec2 p) {
  highp vec2 zw = texture2D(_CameraDepthNormalsTexture, p).zw;
  return zw.x + zw.y / 255.0;
}
// The share of light left: samples on rings within the radius (in
// screen units at depth 1, shrinking with distance) that lie closer than
// the centre by more than the minimum delta occlude, less with distance.
highp float Occlusion(int count) {
  highp float d = DepthAt(uv);
  highp float angle = texture2D(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
  highp float occ = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= count) break;
    highp float a = angle + float(i) * 2.3999632;
    highp float r = _Params.x * 0.1 * (float(i) + 1.0) / float(count);
    highp vec2 p = uv + vec2(cos(a), sin(a)) * r / max(d * 4.0, 0.25);
    highp float zd = d - DepthAt(p);
    if (zd > _Params.y)
      occ += clamp(1.0 - zd * _Params.z * 4.0, 0.0, 1.0);
  }
  return clamp(1.0 - occ / float(count) * _Params.w, 0.0, 1.0);
}
void main() {
  // separable blur of the occlusion along the texel offset, five taps
  highp vec2 o = _TexelOffsetScale.xy;
  highp float s = texture2D(_SSAO, uv).r * 0.4 + (texture2D(_SSAO, uv + o).r + texture2D(_SSAO, uv - o).r) * 0.2 +
                  (texture2D(_SSAO, uv + 2.0 * o).r + texture2D(_SSAO, uv - 2.0 * o).r) * 0.1;
  gl_FragColor = vec4(vec3(s), 1.0);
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _RandomTexture;
uniform highp sampler2D _SSAO;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
in highp vec2 uv;
// The depth, as a share of the far plane, kept in z and w of the depth-and-normals texture.
highp float DepthAt(highp vec2 p) {
  highp vec2 zw = texture(_CameraDepthNormalsTexture, p).zw;
  return zw.x + zw.y / 255.0;
}
// The share of light left: samples on rings within the radius (in
// screen units at depth 1, shrinking with distance) that lie closer than
// the centre by more than the minimum delta occlude, less with distance.
highp float Occlusion(int count) {
  highp float d = DepthAt(uv);
  highp float angle = texture(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
  highp float occ = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= count) break;
    highp float a = angle + float(i) * 2.3999632;
    highp float r = _Params.x * 0.1 * (float(i) + 1.0) / float(count);
    highp vec2 p = uv + vec2(cos(a), sin(a)) * r / max(d * 4.0, 0.25);
    highp float zd = d - DepthAt(p);
    if (zd > _Params.y)
      occ += clamp(1.0 - zd * _Params.z * 4.0, 0.0, 1.0);
  }
  return clamp(1.0 - occ / float(count) * _Params.w, 0.0, 1.0);
}
out highp vec4 _glesFragColor;
void main() {
  // composite: the image times the light left
  highp vec4 c = texture(_MainTex, uv);
  _glesFragColor = vec4(c.rgb * texture(_SSAO, uv).r, c.a);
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _RandomTexture;
uniform highp sampler2D _SSAO;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
varying highp vec2 uv;
// The depth, as a share of the far plane, kept in z and w of the depth-and-normals texture.
highp float DepthAt(highp vec2 p) {
  highp vec2 zw = texture2D(_CameraDepthNormalsTexture, p).zw;
  return zw.x + zw.y / 255.0;
}
// The share of light left: samples on rings within the radius (in
// screen units at depth 1, shrinking with distance) that lie closer than
// the centre by more than the minimum delta occlude, less with distance.
highp float Occlusion(int count) {
  highp float d = DepthAt(uv);
  highp float angle = texture2D(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
  highp float occ = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= count) break;
    highp float a = angle + float(i) * 2.3999632;
    highp float r = _Params.x * 0.1 * (float(i) + 1.0) / float(count);
    highp vec2 p = uv + vec2(cos(a), sin(a)) * r / max(d * 4.0, 0.25);
    highp float zd = d - DepthAt(p);
    if (zd > _Params.y)
      occ += clamp(1.0 - zd * _Params.z * 4.0, 0.0, 1.0);
  }
  return clamp(1.0 - occ / float(count) * _Params.w, 0.0, 1.0);
}
void main() {
  // composite: the image times the light left
  highp vec4 c = texture2D(_MainTex, uv);
  gl_FragColor = vec4(c.rgb * texture2D(_SSAO, uv).r, c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
