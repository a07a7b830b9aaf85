Shader "Hidden/InternalClear" {
SubShader {
 Pass { ZTest Always Cull Off ColorMask 0 ZWrite Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
#version 300 es
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = xlv_COLOR; }
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ColorMask RGBA ZWrite Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
#version 300 es
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = xlv_COLOR; }
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ColorMask 0 ZWrite On
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
#version 300 es
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = xlv_COLOR; }
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ColorMask RGBA ZWrite On
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
#version 300 es
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = xlv_COLOR; }
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ColorMask 0 ZWrite Off Stencil { Ref 0 Comp Always Pass Replace }
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
#version 300 es
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = xlv_COLOR; }
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ColorMask RGBA ZWrite Off Stencil { Ref 0 Comp Always Pass Replace }
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
#version 300 es
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = xlv_COLOR; }
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ColorMask 0 ZWrite On Stencil { Ref 0 Comp Always Pass Replace }
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
#version 300 es
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = xlv_COLOR; }
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ColorMask RGBA ZWrite On Stencil { Ref 0 Comp Always Pass Replace }
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
#version 300 es
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = xlv_COLOR; }
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "color" Color Matrix 0 [glstate_matrix_mvp] "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
