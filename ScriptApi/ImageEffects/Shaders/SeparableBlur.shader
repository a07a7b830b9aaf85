Shader "Hidden/Separable Blur" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _Offsets ("Offsets", Vector) = (0, 0, 0, 0) }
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
uniform highp vec4 _Offsets;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  const float weights[7] = float[7](0.0205, 0.0855, 0.232, 0.324, 0.232, 0.0855, 0.0205);
  lowp vec4 sum = vec4(0.0);
  for (int i = 0; i < 7; ++i)
    sum += texture(_MainTex, uv + _Offsets.xy * float(i - 3)) * weights[i];
  _glesFragColor = sum;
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
uniform highp vec4 _Offsets;
varying highp vec2 uv;
void main() {
  float weights[7];
  weights[0] = 0.0205; weights[1] = 0.0855; weights[2] = 0.232; weights[3] = 0.324; weights[4] = 0.232; weights[5] = 0.0855; weights[6] = 0.0205;
  lowp vec4 sum = vec4(0.0);
  for (int i = 0; i < 7; ++i)
    sum += texture2D(_MainTex, uv + _Offsets.xy * float(i - 3)) * weights[i];
  gl_FragColor = sum;
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
