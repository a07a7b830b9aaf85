Shader "Water/Planar Water" {
Properties {
 _WaveScale ("Wave scale", Float) = 0.063
 _WaveSpeed ("Wave speed (map 1 x,y; map 2 x,y)", Vector) = (19, 9, -16, -7)
 _HorizonColor ("Flat water colour", Color) = (0.17, 0.46, 0.58, 1)
 _ReflectionTex ("Reflection", 2D) = "black" {}
 _RefractionTex ("Refraction", 2D) = "black" {}
}
SubShader {
 Tags { "WaterMode" = "Refractive" "RenderType" = "Opaque" }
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
uniform lowp vec4 _HorizonColor;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(_HorizonColor.rgb, 1.0); }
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
uniform lowp sampler2D _ReflectionTex;
in highp vec4 screenPosition;
out lowp vec4 _glesFragColor;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  _glesFragColor = vec4(texture(_ReflectionTex, uv).rgb, 1.0);
}
#endif
" }
   SubProgram "gles3" { Keywords { "WATER_REFRACTIVE" } Bind "vertex" Vertex "!!GLES3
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
uniform lowp sampler2D _ReflectionTex;
uniform lowp sampler2D _RefractionTex;
in highp vec4 screenPosition;
out lowp vec4 _glesFragColor;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  lowp vec3 reflection = texture(_ReflectionTex, uv).rgb;
  lowp vec3 refraction = texture(_RefractionTex, uv).rgb;
  _glesFragColor = vec4(mix(refraction, reflection, 0.5), 1.0);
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
uniform lowp vec4 _HorizonColor;
void main() { gl_FragColor = vec4(_HorizonColor.rgb, 1.0); }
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
uniform lowp sampler2D _ReflectionTex;
varying highp vec4 screenPosition;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  gl_FragColor = vec4(texture2D(_ReflectionTex, uv).rgb, 1.0);
}
#endif
" }
   SubProgram "gles" { Keywords { "WATER_REFRACTIVE" } Bind "vertex" Vertex "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
varying highp vec4 screenPosition;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screenPosition = gl_Position; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp sampler2D _ReflectionTex;
uniform lowp sampler2D _RefractionTex;
varying highp vec4 screenPosition;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  lowp vec3 reflection = texture2D(_ReflectionTex, uv).rgb;
  lowp vec3 refraction = texture2D(_RefractionTex, uv).rgb;
  gl_FragColor = vec4(mix(refraction, reflection, 0.5), 1.0);
}
#endif
" }
  }
  Program "fp" {
   SubProgram "gles3" { Keywords { "WATER_FLAT" } "!!GLES3" }
   SubProgram "gles3" { Keywords { "WATER_REFLECTIVE" } "!!GLES3" }
   SubProgram "gles3" { Keywords { "WATER_REFRACTIVE" } "!!GLES3" }
   SubProgram "gles" { Keywords { "WATER_FLAT" } "!!GLES" }
   SubProgram "gles" { Keywords { "WATER_REFLECTIVE" } "!!GLES" }
   SubProgram "gles" { Keywords { "WATER_REFRACTIVE" } "!!GLES" }
  }
 }
}
}
