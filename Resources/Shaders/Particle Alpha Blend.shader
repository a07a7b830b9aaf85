Shader "Particles/Alpha Blended" {
Properties { _MainTex ("Particle Texture", 2D) = "white" {} }
SubShader {
 Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
 Pass { ZWrite Off Cull Off Blend SrcAlpha OneMinusSrcAlpha
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "color" Color Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesTANGENT;
out lowp vec4 xlv_COLOR;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NEXTFRAME;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  xlv_COLOR = _glesColor;
  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
  xlv_NEXTFRAME = _glesTANGENT.xyz;
}
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp sampler2D _MainTex;
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NEXTFRAME;
out lowp vec4 _glesFragColor;
void main() {
  lowp vec4 current = texture(_MainTex, xlv_TEXCOORD0);
  lowp vec4 next = texture(_MainTex, xlv_NEXTFRAME.xy);
  _glesFragColor = mix(current, next, xlv_NEXTFRAME.z) * xlv_COLOR;
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
