Shader "Hidden/Pass Markers" {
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
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 0
  _glesFragColor = vec4(0.156863, 0.843137, 0.0, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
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
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 1
  _glesFragColor = vec4(0.313725, 0.686275, 0.0, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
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
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 2
  _glesFragColor = vec4(0.470588, 0.529412, 0.0, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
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
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 3
  _glesFragColor = vec4(0.627451, 0.372549, 0.0, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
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
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 4
  _glesFragColor = vec4(0.784314, 0.215686, 0.0, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
