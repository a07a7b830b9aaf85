Shader "Hidden/Internal-DeferredShading" {
Properties { _LightTexture0 ("Cookie", 2D) = "" {} _LightTextureB0 ("Falloff", 2D) = "" {} _ShadowMapTexture ("Shadows", 2D) = "" {} _SrcBlend ("Source blend", Float) = 1 _DstBlend ("Destination blend", Float) = 1 }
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
uniform highp sampler2D _CameraGBufferTexture0;
uniform highp sampler2D _CameraGBufferTexture1;
uniform highp sampler2D _CameraGBufferTexture2;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
out highp vec4 _glesFragColor;
void main() {
  highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  highp vec3 n = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
  highp float atten = texture(_LightTextureB0, vec2(0.5)).a * texture(_ShadowMapTexture, uv).r;
  highp float lambert = max(0.0, dot(n, -_LightDir.xyz)) * atten;
  highp vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb * texture(_LightTexture0, vec2(0.5)).a;
  highp vec3 lit = albedo * _LightColor.rgb * lambert;
  _glesFragColor = vec4(exp2(-lit), 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
 Pass { ZTest Always ZWrite Off Cull Off Stencil { Ref [_StencilNonBackground] ReadMask [_StencilNonBackground] Comp Equal }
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
uniform highp sampler2D _LightBuffer;
uniform highp vec4 _ScreenParams;
out highp vec4 _glesFragColor;
void main() {
  _glesFragColor = vec4(-log2(texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb), 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
