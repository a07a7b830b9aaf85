Shader "Hidden/Legacy Bokeh" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off Blend One One
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 Bind "texcoord1" TexCoord1 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp sampler2D _Source;
uniform highp vec4 _Source_TexelSize;
uniform highp vec4 _ArScale;
uniform highp float _Intensity;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
out highp vec2 uv;
out highp vec3 colour;
// One quad per texel of the bokeh source, grown by the texel's blur amount;
// black texels collapse their quad.
void main() {
  highp vec4 c = textureLod(_Source, _glesMultiTexCoord1.xy + 0.5 * _Source_TexelSize.xy, 0.0);
  highp float grow = dot(c.rgb, vec3(1.0)) > 0.0 ? c.a : 0.0;
  highp vec2 corner = (_glesMultiTexCoord0.xy - 0.5) * _ArScale.xy * grow;
  gl_Position = vec4(_glesVertex.xy + _Source_TexelSize.xy + corner, 0.0, 1.0);
  uv = _glesMultiTexCoord0.xy;
  colour = c.rgb * _Intensity;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp sampler2D _MainTex;
in highp vec2 uv;
in highp vec3 colour;
out highp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(colour * texture(_MainTex, uv).rgb, 0.0); }
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 Bind "texcoord1" TexCoord1 "!!GLES
#ifdef VERTEX
uniform highp sampler2D _Source;
uniform highp vec4 _Source_TexelSize;
uniform highp vec4 _ArScale;
uniform highp float _Intensity;
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec4 _glesMultiTexCoord1;
varying highp vec2 uv;
varying highp vec3 colour;
// One quad per texel of the bokeh source, grown by the texel's blur amount;
// black texels collapse their quad.
void main() {
  highp vec4 c = texture2DLod(_Source, _glesMultiTexCoord1.xy + 0.5 * _Source_TexelSize.xy, 0.0);
  highp float grow = dot(c.rgb, vec3(1.0)) > 0.0 ? c.a : 0.0;
  highp vec2 corner = (_glesMultiTexCoord0.xy - 0.5) * _ArScale.xy * grow;
  gl_Position = vec4(_glesVertex.xy + _Source_TexelSize.xy + corner, 0.0, 1.0);
  uv = _glesMultiTexCoord0.xy;
  colour = c.rgb * _Intensity;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _MainTex;
varying highp vec2 uv;
varying highp vec3 colour;
void main() { gl_FragColor = vec4(colour * texture2D(_MainTex, uv).rgb, 0.0); }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
