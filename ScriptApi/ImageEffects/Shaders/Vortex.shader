Shader "Hidden/Vortex Effect" {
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
uniform highp mat4 _RotationMatrix;
uniform highp vec4 _CenterRadius;
uniform highp float _Angle;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  highp vec2 offset = uv - _CenterRadius.xy;
  highp float fade = max(1.0 - length(offset / _CenterRadius.zw), 0.0);
  highp float angle = fade * fade * _Angle;
  highp float c = cos(angle);
  highp float s = sin(angle);
  highp vec2 turned = vec2(c * offset.x - s * offset.y, s * offset.x + c * offset.y);
  _glesFragColor = texture(_MainTex, turned + _CenterRadius.xy);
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
uniform highp mat4 _RotationMatrix;
uniform highp vec4 _CenterRadius;
uniform highp float _Angle;
varying highp vec2 uv;
void main() {
  highp vec2 offset = uv - _CenterRadius.xy;
  highp float fade = max(1.0 - length(offset / _CenterRadius.zw), 0.0);
  highp float angle = fade * fade * _Angle;
  highp float c = cos(angle);
  highp float s = sin(angle);
  highp vec2 turned = vec2(c * offset.x - s * offset.y, s * offset.x + c * offset.y);
  gl_FragColor = texture2D(_MainTex, turned + _CenterRadius.xy);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
