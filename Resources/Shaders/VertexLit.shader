Shader "Hidden/TerrainEngine/Details/Vertexlit" {
Properties { _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {} _Cutoff ("Cutoff", Float) = 0.5 }
SubShader {
 Tags { "RenderType" = "Grass" "IgnoreProjector" = "True" }
 Pass { Tags { "LightMode" = "ForwardBase" } Cull Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "color" Color Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _CameraPosition;
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
out lowp vec4 tint;
out highp float distanceSqr;
void main() {
  highp vec4 p = _glesVertex;
  gl_Position = glstate_matrix_mvp * p;
  uv = _glesMultiTexCoord0.xy;
  tint = _glesColor;
  highp vec3 d = _glesVertex.xyz - _CameraPosition.xyz;
  distanceSqr = dot(d, d);
}
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp sampler2D _MainTex;
uniform highp float _maxDistanceSqr;
uniform lowp float _Cutoff;
in highp vec2 uv;
in lowp vec4 tint;
in highp float distanceSqr;
out lowp vec4 _glesFragColor;
void main() {
  lowp vec4 c = texture(_MainTex, uv);
  if (distanceSqr > _maxDistanceSqr || c.a < _Cutoff) discard;
  _glesFragColor = vec4(c.rgb * tint.rgb, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
