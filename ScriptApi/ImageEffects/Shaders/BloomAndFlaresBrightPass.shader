Shader "Hidden/Bloom And Flares Bright Pass" {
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
uniform highp vec4 _BrightThreshold;
uniform highp float _MaskAmount;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // x the threshold, y the scale of what passes it
  lowp vec4 c = texture(_MainTex, uv);
  highp vec3 bright = max(c.rgb - _BrightThreshold.x, 0.0) * _BrightThreshold.y;
  _glesFragColor = vec4(bright * mix(1.0, c.a, _MaskAmount), 1.0);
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
uniform highp vec4 _BrightThreshold;
uniform highp float _MaskAmount;
varying highp vec2 uv;
void main() {
  // x the threshold, y the scale of what passes it
  lowp vec4 c = texture2D(_MainTex, uv);
  highp vec3 bright = max(c.rgb - _BrightThreshold.x, 0.0) * _BrightThreshold.y;
  gl_FragColor = vec4(bright * mix(1.0, c.a, _MaskAmount), 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
