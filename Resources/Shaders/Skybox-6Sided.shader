Shader "Skybox/6 Sided" {
Properties {
 _FrontTex ("Front [+Z]", 2D) = "grey" {}
 _BackTex ("Back [-Z]", 2D) = "grey" {}
 _LeftTex ("Left [+X]", 2D) = "grey" {}
 _RightTex ("Right [-X]", 2D) = "grey" {}
 _UpTex ("Up [+Y]", 2D) = "grey" {}
 _DownTex ("Down [-Y]", 2D) = "grey" {}
}
SubShader {
 Tags { "Queue" = "Background" "RenderType" = "Background" }
 Pass { ZWrite Off Cull Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_TEXCOORD0;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp sampler2D _FrontTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = texture(_FrontTex, xlv_TEXCOORD0); }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
 Pass { ZWrite Off Cull Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_TEXCOORD0;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp sampler2D _BackTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = texture(_BackTex, xlv_TEXCOORD0); }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
 Pass { ZWrite Off Cull Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_TEXCOORD0;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp sampler2D _LeftTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = texture(_LeftTex, xlv_TEXCOORD0); }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
 Pass { ZWrite Off Cull Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_TEXCOORD0;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp sampler2D _RightTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = texture(_RightTex, xlv_TEXCOORD0); }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
 Pass { ZWrite Off Cull Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_TEXCOORD0;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp sampler2D _UpTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = texture(_UpTex, xlv_TEXCOORD0); }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
 Pass { ZWrite Off Cull Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_TEXCOORD0;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp sampler2D _DownTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = texture(_DownTex, xlv_TEXCOORD0); }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
