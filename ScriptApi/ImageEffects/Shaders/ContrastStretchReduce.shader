Shader "Hidden/Contrast Stretch Reduction" {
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
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // the smallest luminance in red, the largest in green, of the 2 x 2 block
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  lowp vec4 a = texture(_MainTex, uv + vec2(-o.x, -o.y));
  lowp vec4 b = texture(_MainTex, uv + vec2(o.x, -o.y));
  lowp vec4 c = texture(_MainTex, uv + vec2(-o.x, o.y));
  lowp vec4 d = texture(_MainTex, uv + vec2(o.x, o.y));
  _glesFragColor = vec4(min(min(a.r, b.r), min(c.r, d.r)), max(max(a.g, b.g), max(c.g, d.g)), 0.0, 1.0);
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
varying highp vec2 uv;
void main() {
  // the smallest luminance in red, the largest in green, of the 2 x 2 block
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  lowp vec4 a = texture2D(_MainTex, uv + vec2(-o.x, -o.y));
  lowp vec4 b = texture2D(_MainTex, uv + vec2(o.x, -o.y));
  lowp vec4 c = texture2D(_MainTex, uv + vec2(-o.x, o.y));
  lowp vec4 d = texture2D(_MainTex, uv + vec2(o.x, o.y));
  gl_FragColor = vec4(min(min(a.r, b.r), min(c.r, d.r)), max(max(a.g, b.g), max(c.g, d.g)), 0.0, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
