Shader "Hidden/Fisheye Effect" {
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
uniform highp vec4 _Strength;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  highp vec2 coords = (uv - 0.5) * 2.0;
  highp vec2 shift = vec2((1.0 - coords.y * coords.y) * _Strength.y * coords.x,
                         (1.0 - coords.x * coords.x) * _Strength.x * coords.y);
  _glesFragColor = texture(_MainTex, uv - shift);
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
uniform highp vec4 _Strength;
varying highp vec2 uv;
void main() {
  highp vec2 coords = (uv - 0.5) * 2.0;
  highp vec2 shift = vec2((1.0 - coords.y * coords.y) * _Strength.y * coords.x,
                         (1.0 - coords.x * coords.x) * _Strength.x * coords.y);
  gl_FragColor = texture2D(_MainTex, uv - shift);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
