Shader "Hidden/Vignetting" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _VignetteTex ("Blurred copy", 2D) = "black" {} }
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
uniform lowp sampler2D _VignetteTex;
uniform highp float _Intensity;
uniform highp float _Blur;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  highp vec2 d = (uv - 0.5) * 2.0;
  highp float mask = dot(d, d);
  lowp vec4 colour = texture(_MainTex, uv);
  colour = mix(colour, texture(_VignetteTex, uv), clamp(mask * _Blur, 0.0, 1.0));
  _glesFragColor = vec4(colour.rgb * clamp(1.0 - mask * _Intensity, 0.0, 1.0), colour.a);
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
uniform lowp sampler2D _VignetteTex;
uniform highp float _Intensity;
uniform highp float _Blur;
varying highp vec2 uv;
void main() {
  highp vec2 d = (uv - 0.5) * 2.0;
  highp float mask = dot(d, d);
  lowp vec4 colour = texture2D(_MainTex, uv);
  colour = mix(colour, texture2D(_VignetteTex, uv), clamp(mask * _Blur, 0.0, 1.0));
  gl_FragColor = vec4(colour.rgb * clamp(1.0 - mask * _Intensity, 0.0, 1.0), colour.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
