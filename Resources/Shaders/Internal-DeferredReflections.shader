Shader "Hidden/Internal-DeferredReflections" {
Properties { _SrcBlend ("Source blend", Float) = 1 _DstBlend ("Destination blend", Float) = 0 }
SubShader {
 Pass { ZWrite Off Blend [_SrcBlend] [_DstBlend]
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
#version 300 es
uniform highp sampler2D _CameraGBufferTexture1;
uniform highp sampler2D _CameraGBufferTexture2;
uniform highp samplerCube kyvex_SpecCube0;
uniform highp vec4 _ScreenParams;
out highp vec4 _glesFragColor;
void main() {
  highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  highp vec3 n = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
  _glesFragColor = vec4(texture(_CameraGBufferTexture1, uv).rgb * texture(kyvex_SpecCube0, n).rgb, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
 Pass { ZTest Always ZWrite Off Cull Off Blend One One Stencil { Ref [_StencilNonBackground] ReadMask [_StencilNonBackground] Comp Equal }
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
#version 300 es
uniform highp sampler2D _CameraReflectionsTexture;
uniform highp vec4 _ScreenParams;
out highp vec4 _glesFragColor;
void main() {
  _glesFragColor = vec4(texture(_CameraReflectionsTexture, gl_FragCoord.xy / _ScreenParams.xy).rgb, 0.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
