Shader "Hidden/Contrast Composite" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _Blurred ("Blurred", 2D) = "grey" {} }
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
uniform lowp sampler2D _Blurred;
uniform highp float _Strength;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  lowp vec4 c = texture(_MainTex, uv);
  highp vec3 difference = c.rgb - texture(_Blurred, uv).rgb;
  highp float pushed = step(_Threshold, abs(dot(difference, kLuma)));
  _glesFragColor = vec4(clamp(c.rgb + difference * _Strength * pushed, 0.0, 1.0), c.a);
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
uniform lowp sampler2D _Blurred;
uniform highp float _Strength;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
varying highp vec2 uv;
void main() {
  lowp vec4 c = texture2D(_MainTex, uv);
  highp vec3 difference = c.rgb - texture2D(_Blurred, uv).rgb;
  highp float pushed = step(_Threshold, abs(dot(difference, kLuma)));
  gl_FragColor = vec4(clamp(c.rgb + difference * _Strength * pushed, 0.0, 1.0), c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
