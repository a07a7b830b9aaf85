Shader "Skybox/Gradient" {
Properties { _SkyColor ("Sky", Color) = (0.2, 0.4, 0.9, 1) _HorizonColor ("Horizon", Color) = (0.9, 0.9, 0.8, 1) _GroundColor ("Ground", Color) = (0.3, 0.25, 0.2, 1) }
SubShader {
 Tags { "Queue" = "Background" "RenderType" = "Background" }
 Pass { Tags { "LightMode" = "Always" } ZWrite Off Cull Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 Vector 0 [_SkyColor] Vector 1 [_HorizonColor] Vector 2 [_GroundColor] "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec3 _glesMultiTexCoord0;
out highp vec3 xlv_TEXCOORD0;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0; }
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp vec4 _SkyColor;
uniform lowp vec4 _HorizonColor;
uniform lowp vec4 _GroundColor;
in highp vec3 xlv_TEXCOORD0;
out lowp vec4 _glesFragColor;
void main() {
  highp float y = normalize(xlv_TEXCOORD0).y;
  _glesFragColor = y >= 0.0 ? mix(_HorizonColor, _SkyColor, y) : mix(_HorizonColor, _GroundColor, -y);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
