Shader "Hidden/Crease Apply" {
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
uniform lowp sampler2D _FullDepth;
uniform lowp sampler2D _BlurredDepth;
uniform highp float _Strength;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  lowp vec4 c = texture(_MainTex, uv);
  highp float crease = texture(_BlurredDepth, uv).r - texture(_FullDepth, uv).r;
  _glesFragColor = vec4(c.rgb * clamp(1.0 - max(crease, 0.0) * _Strength * 50.0, 0.0, 1.0), c.a);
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
uniform lowp sampler2D _FullDepth;
uniform lowp sampler2D _BlurredDepth;
uniform highp float _Strength;
varying highp vec2 uv;
void main() {
  lowp vec4 c = texture2D(_MainTex, uv);
  highp float crease = texture2D(_BlurredDepth, uv).r - texture2D(_FullDepth, uv).r;
  gl_FragColor = vec4(c.rgb * clamp(1.0 - max(crease, 0.0) * _Strength * 50.0, 0.0, 1.0), c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
