Shader "Water/Tiled Water" {
Properties {
 _BaseColor ("Water colour", Color) = (0.1, 0.3, 0.4, 1)
 _ReflectionTex ("Reflection", 2D) = "black" {}
 _WaveDirection ("Wave direction", Vector) = (0, 0, 1, 0)
}
 SubShader { Tags { "RenderType" = "Opaque" } LOD 501
 Pass { Cull Off
  Program "vp" {
   SubProgram "gles3" { Keywords { "WATER_FLAT" } Bind "vertex" Vertex "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp vec4 _BaseColor;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(_BaseColor.rgb * 1.0, 1.0); }
#endif
" }
   SubProgram "gles3" { Keywords { "WATER_REFLECTIVE" } Bind "vertex" Vertex "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
out highp vec4 screenPosition;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screenPosition = gl_Position; }
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp vec4 _BaseColor;
uniform lowp sampler2D _ReflectionTex;
in highp vec4 screenPosition;
out lowp vec4 _glesFragColor;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  _glesFragColor = vec4(mix(_BaseColor.rgb * 1.0, texture(_ReflectionTex, uv).rgb, 0.5), 1.0);
}
#endif
" }
   SubProgram "gles" { Keywords { "WATER_FLAT" } Bind "vertex" Vertex "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp vec4 _BaseColor;
void main() { gl_FragColor = vec4(_BaseColor.rgb * 1.0, 1.0); }
#endif
" }
   SubProgram "gles" { Keywords { "WATER_REFLECTIVE" } Bind "vertex" Vertex "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
varying highp vec4 screenPosition;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screenPosition = gl_Position; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp vec4 _BaseColor;
uniform lowp sampler2D _ReflectionTex;
varying highp vec4 screenPosition;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  gl_FragColor = vec4(mix(_BaseColor.rgb * 1.0, texture2D(_ReflectionTex, uv).rgb, 0.5), 1.0);
}
#endif
" }
  }
  Program "fp" {
   SubProgram "gles3" { Keywords { "WATER_FLAT" } "!!GLES3" }
   SubProgram "gles3" { Keywords { "WATER_REFLECTIVE" } "!!GLES3" }
   SubProgram "gles" { Keywords { "WATER_FLAT" } "!!GLES" }
   SubProgram "gles" { Keywords { "WATER_REFLECTIVE" } "!!GLES" }
  }
 }
}
 SubShader { Tags { "RenderType" = "Opaque" } LOD 301
 Pass { Cull Off
  Program "vp" {
   SubProgram "gles3" { Keywords { "WATER_FLAT" } Bind "vertex" Vertex "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp vec4 _BaseColor;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(_BaseColor.rgb * 0.75, 1.0); }
#endif
" }
   SubProgram "gles3" { Keywords { "WATER_REFLECTIVE" } Bind "vertex" Vertex "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
out highp vec4 screenPosition;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screenPosition = gl_Position; }
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp vec4 _BaseColor;
uniform lowp sampler2D _ReflectionTex;
in highp vec4 screenPosition;
out lowp vec4 _glesFragColor;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  _glesFragColor = vec4(mix(_BaseColor.rgb * 0.75, texture(_ReflectionTex, uv).rgb, 0.5), 1.0);
}
#endif
" }
   SubProgram "gles" { Keywords { "WATER_FLAT" } Bind "vertex" Vertex "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp vec4 _BaseColor;
void main() { gl_FragColor = vec4(_BaseColor.rgb * 0.75, 1.0); }
#endif
" }
   SubProgram "gles" { Keywords { "WATER_REFLECTIVE" } Bind "vertex" Vertex "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
varying highp vec4 screenPosition;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screenPosition = gl_Position; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp vec4 _BaseColor;
uniform lowp sampler2D _ReflectionTex;
varying highp vec4 screenPosition;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  gl_FragColor = vec4(mix(_BaseColor.rgb * 0.75, texture2D(_ReflectionTex, uv).rgb, 0.5), 1.0);
}
#endif
" }
  }
  Program "fp" {
   SubProgram "gles3" { Keywords { "WATER_FLAT" } "!!GLES3" }
   SubProgram "gles3" { Keywords { "WATER_REFLECTIVE" } "!!GLES3" }
   SubProgram "gles" { Keywords { "WATER_FLAT" } "!!GLES" }
   SubProgram "gles" { Keywords { "WATER_REFLECTIVE" } "!!GLES" }
  }
 }
}
 SubShader { Tags { "RenderType" = "Opaque" } LOD 201
 Pass { Cull Off
  Program "vp" {
   SubProgram "gles3" { Keywords { "WATER_FLAT" } Bind "vertex" Vertex "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp vec4 _BaseColor;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(_BaseColor.rgb * 0.5, 1.0); }
#endif
" }
   SubProgram "gles3" { Keywords { "WATER_REFLECTIVE" } Bind "vertex" Vertex "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
out highp vec4 screenPosition;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screenPosition = gl_Position; }
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp vec4 _BaseColor;
uniform lowp sampler2D _ReflectionTex;
in highp vec4 screenPosition;
out lowp vec4 _glesFragColor;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  _glesFragColor = vec4(mix(_BaseColor.rgb * 0.5, texture(_ReflectionTex, uv).rgb, 0.5), 1.0);
}
#endif
" }
   SubProgram "gles" { Keywords { "WATER_FLAT" } Bind "vertex" Vertex "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp vec4 _BaseColor;
void main() { gl_FragColor = vec4(_BaseColor.rgb * 0.5, 1.0); }
#endif
" }
   SubProgram "gles" { Keywords { "WATER_REFLECTIVE" } Bind "vertex" Vertex "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
varying highp vec4 screenPosition;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screenPosition = gl_Position; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp vec4 _BaseColor;
uniform lowp sampler2D _ReflectionTex;
varying highp vec4 screenPosition;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  gl_FragColor = vec4(mix(_BaseColor.rgb * 0.5, texture2D(_ReflectionTex, uv).rgb, 0.5), 1.0);
}
#endif
" }
  }
  Program "fp" {
   SubProgram "gles3" { Keywords { "WATER_FLAT" } "!!GLES3" }
   SubProgram "gles3" { Keywords { "WATER_REFLECTIVE" } "!!GLES3" }
   SubProgram "gles" { Keywords { "WATER_FLAT" } "!!GLES" }
   SubProgram "gles" { Keywords { "WATER_REFLECTIVE" } "!!GLES" }
  }
 }
}
}
