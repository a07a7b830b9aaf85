Shader "Example/Textured Lambert" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
SubShader {
 Pass {
  Tags { "LightMode" = "ForwardBase" }
  Program "vp" {
   SubProgram "gles3" { Bind "vertex" Vertex Bind "normal" Normal Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp, _Object2World;
uniform highp vec4 _WorldSpaceLightPos0, _LightColor0;
in highp vec4 _glesVertex, _glesMultiTexCoord0;
in highp vec3 _glesNormal;
out highp vec2 uv;
out lowp vec3 light;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
  highp vec3 n = normalize(mat3(_Object2World) * _glesNormal);
  light = _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
}
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp sampler2D _MainTex;
in highp vec2 uv;
in lowp vec3 light;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(texture(_MainTex, uv).rgb * light, 1.0); }
#endif
" }
   SubProgram "gles" { Bind "vertex" Vertex Bind "normal" Normal Bind "texcoord" TexCoord0 "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp, _Object2World;
uniform highp vec4 _WorldSpaceLightPos0, _LightColor0;
attribute highp vec4 _glesVertex, _glesMultiTexCoord0;
attribute highp vec3 _glesNormal;
varying highp vec2 uv;
varying lowp vec3 light;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
  highp vec3 n = normalize(mat3(_Object2World) * _glesNormal);
  light = _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
varying highp vec2 uv;
varying lowp vec3 light;
void main() { gl_FragColor = vec4(texture2D(_MainTex, uv).rgb * light, 1.0); }
#endif
" }
  }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
