Shader "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass" {
Properties {
 _Control ("Control", 2D) = "black" {}
 _Splat0 ("Layer 0", 2D) = "white" {}
 _Splat1 ("Layer 1", 2D) = "white" {}
 _Splat2 ("Layer 2", 2D) = "white" {}
 _Splat3 ("Layer 3", 2D) = "white" {}
}
SubShader {
 Tags { "SplatCount" = "4" "IgnoreProjector" = "True" "RenderType" = "Opaque" }
 Pass { Tags { "LightMode" = "ForwardBase" } ZWrite Off ZTest LEqual Blend One One
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp sampler2D _Control;
uniform lowp sampler2D _Splat0;
uniform lowp sampler2D _Splat1;
uniform lowp sampler2D _Splat2;
uniform lowp sampler2D _Splat3;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  lowp vec4 w = texture(_Control, uv);
  _glesFragColor = vec4((w.r * texture(_Splat0, uv * _Splat0_ST.xy + _Splat0_ST.zw)
    + w.g * texture(_Splat1, uv * _Splat1_ST.xy + _Splat1_ST.zw)
    + w.b * texture(_Splat2, uv * _Splat2_ST.xy + _Splat2_ST.zw)
    + w.a * texture(_Splat3, uv * _Splat3_ST.xy + _Splat3_ST.zw)).rgb, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
