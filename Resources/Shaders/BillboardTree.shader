Shader "Hidden/TerrainEngine/BillboardTree" {
Properties { _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {} }
SubShader {
 Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TreeBillboard" }
 Pass { Tags { "LightMode" = "ForwardBase" } Cull Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "color" Color Bind "texcoord" TexCoord0 Bind "texcoord1" TexCoord1 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
out highp vec2 uv;
out lowp vec4 tint;
void main() {
  highp vec3 root = _glesVertex.xyz;
  highp vec2 d = root.xz - _TreeBillboardCameraPos.xz;
  highp float inside = step(dot(d, d), _TreeBillboardDistances.x);
  highp vec3 p = root + inside * (_TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x
    + _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y);
  gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
  uv = vec2(_glesMultiTexCoord0.x, step(0.0, _glesMultiTexCoord0.y));
  tint = _glesColor;
}
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp sampler2D _MainTex;
in highp vec2 uv;
in lowp vec4 tint;
out lowp vec4 _glesFragColor;
void main() {
  lowp vec4 c = texture(_MainTex, uv);
  if (c.a < 0.5) discard;
  _glesFragColor = vec4(c.rgb * tint.rgb, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
