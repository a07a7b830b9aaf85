Shader "UI/Default" {
Properties {
 _MainTex ("Sprite Texture", 2D) = "white" {}
 _StencilCompare ("Stencil Comparison", Float) = 8
 _StencilRef ("Stencil ID", Float) = 0
 _StencilPass ("Stencil Operation", Float) = 0
 _StencilWriteMask ("Stencil Write Mask", Float) = 255
 _StencilReadMask ("Stencil Read Mask", Float) = 255
 _ColorWriteMask ("Color Mask", Float) = 15
 _AlphaClip ("Use Alpha Clip", Float) = 0
}
SubShader {
 Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
 Pass {
  Stencil { Ref [_StencilRef] Comp [_StencilCompare] Pass [_StencilPass] ReadMask [_StencilReadMask] WriteMask [_StencilWriteMask] }
  Cull Off Lighting Off ZWrite Off ZTest [kyvex_GUIZTestMode] Blend SrcAlpha OneMinusSrcAlpha ColorMask [_ColorWriteMask]
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "color" Color Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
out lowp vec4 xlv_COLOR;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  xlv_COLOR = _glesColor;
  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
  xlv_TEXCOORD1 = _glesVertex.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _TextureSampleAdd;
uniform highp float _UseClipRect;
uniform highp vec4 _ClipRect;
uniform highp float _AlphaClip;
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
out lowp vec4 _glesFragColor;
void main() {
  lowp vec4 color = (texture(_MainTex, xlv_TEXCOORD0) + _TextureSampleAdd) * xlv_COLOR;
  if (_UseClipRect > 0.5) {
    highp vec2 inside = step(_ClipRect.xy, xlv_TEXCOORD1) * step(xlv_TEXCOORD1, _ClipRect.zw);
    color.a *= inside.x * inside.y;
  }
  if (_AlphaClip > 0.5 && color.a < 0.001)
    discard;
  _glesFragColor = color;
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
