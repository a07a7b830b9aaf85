Shader "Hidden/Internal-CombineDepthNormals" {
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_TEXCOORD0;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2D _CameraNormalsTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _WorldToCamera;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragColor;
void main() {
  highp float z = texture(_CameraDepthTexture, xlv_TEXCOORD0).x;
  highp float depth = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
  highp vec3 n = mat3(_WorldToCamera) * (texture(_CameraNormalsTexture, xlv_TEXCOORD0).xyz * 2.0 - 1.0);
  n.z = -n.z;
  highp vec2 e = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
  highp vec2 d = fract(vec2(1.0, 255.0) * clamp(depth, 0.0, 1.0));
  d.x -= d.y / 255.0;
  _glesFragColor = depth < 1.0 ? vec4(e, d) : vec4(0.5, 0.5, 1.0, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
