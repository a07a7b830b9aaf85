Shader "Hidden/Camera-DepthNormalTexture" {
SubShader {
 Tags { "RenderType" = "Opaque" }
 Pass {
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "normal" Normal "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
out highp vec4 xlv_TEXCOORD0;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  xlv_TEXCOORD0.xyz = normalize(mat3(glstate_matrix_invtrans_modelview0) * _glesNormal);
  xlv_TEXCOORD0.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
#version 300 es
in highp vec4 xlv_TEXCOORD0;
out lowp vec4 _glesFragColor;
void main() {
  highp vec3 n = normalize(xlv_TEXCOORD0.xyz);
  highp float scale = 1.7777;
  highp vec2 e = n.xy / (n.z + 1.0) / scale * 0.5 + 0.5;
  highp vec2 d = vec2(1.0, 255.0) * clamp(xlv_TEXCOORD0.w, 0.0, 1.0);
  d = fract(d);
  d.x -= d.y / 255.0;
  _glesFragColor = vec4(e, d);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
SubShader {
 Tags { "RenderType" = "TransparentCutout" }
 Pass {
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "normal" Normal "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
out highp vec4 xlv_TEXCOORD0;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  xlv_TEXCOORD0.xyz = normalize(mat3(glstate_matrix_invtrans_modelview0) * _glesNormal);
  xlv_TEXCOORD0.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
#version 300 es
in highp vec4 xlv_TEXCOORD0;
out lowp vec4 _glesFragColor;
void main() {
  highp vec3 n = normalize(xlv_TEXCOORD0.xyz);
  highp float scale = 1.7777;
  highp vec2 e = n.xy / (n.z + 1.0) / scale * 0.5 + 0.5;
  highp vec2 d = vec2(1.0, 255.0) * clamp(xlv_TEXCOORD0.w, 0.0, 1.0);
  d = fract(d);
  d.x -= d.y / 255.0;
  _glesFragColor = vec4(e, d);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
SubShader {
 Tags { "RenderType" = "Transparent" }
 Pass {
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "normal" Normal "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
out highp vec4 xlv_TEXCOORD0;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  xlv_TEXCOORD0.xyz = normalize(mat3(glstate_matrix_invtrans_modelview0) * _glesNormal);
  xlv_TEXCOORD0.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
#version 300 es
in highp vec4 xlv_TEXCOORD0;
out lowp vec4 _glesFragColor;
void main() {
  highp vec3 n = normalize(xlv_TEXCOORD0.xyz);
  highp float scale = 1.7777;
  highp vec2 e = n.xy / (n.z + 1.0) / scale * 0.5 + 0.5;
  highp vec2 d = vec2(1.0, 255.0) * clamp(xlv_TEXCOORD0.w, 0.0, 1.0);
  d = fract(d);
  d.x -= d.y / 255.0;
  _glesFragColor = vec4(e, d);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
