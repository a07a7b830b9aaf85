Shader "Hidden/Contrast Stretch Adaptation" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _CurTex ("Measured", 2D) = "white" {} }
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
uniform lowp sampler2D _CurTex;
uniform highp vec4 _AdaptParams;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // x the share of the way, y the narrowest and z the widest range
  highp vec2 range = mix(texture(_MainTex, uv).rg, texture(_CurTex, vec2(0.5)).rg, _AdaptParams.x);
  highp float width = clamp(range.y - range.x, _AdaptParams.y, _AdaptParams.z);
  highp float low = clamp(min(range.x, 1.0 - width), 0.0, 1.0);
  _glesFragColor = vec4(low, low + width, 0.0, 1.0);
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
uniform lowp sampler2D _CurTex;
uniform highp vec4 _AdaptParams;
varying highp vec2 uv;
void main() {
  // x the share of the way, y the narrowest and z the widest range
  highp vec2 range = mix(texture2D(_MainTex, uv).rg, texture2D(_CurTex, vec2(0.5)).rg, _AdaptParams.x);
  highp float width = clamp(range.y - range.x, _AdaptParams.y, _AdaptParams.z);
  highp float low = clamp(min(range.x, 1.0 - width), 0.0, 1.0);
  gl_FragColor = vec4(low, low + width, 0.0, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
