Shader "Hidden/CubeCopy" {
Properties { _MainTex ("Main", Cube) = "" {} _Level ("Level", Float) = 0 }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec3 xlv_TEXCOORD0;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
}
#endif
#ifdef FRAGMENT
#version 300 es
uniform highp samplerCube _MainTex;
uniform highp float _Level;
in highp vec3 xlv_TEXCOORD0;
out lowp vec4 _glesFragColor;
void main() {
  _glesFragColor = textureLod(_MainTex, xlv_TEXCOORD0, _Level);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
