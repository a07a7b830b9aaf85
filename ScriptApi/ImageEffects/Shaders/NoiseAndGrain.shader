Shader "Hidden/Noise And Grain" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _NoiseTex ("Noise", 2D) = "grey" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 Bind "texcoord1" TexCoord1 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
out highp vec2 uv;
out highp vec2 noiseUV;
out highp vec2 cellUV;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesVertex.xy;
  noiseUV = _glesMultiTexCoord0.xy;
  cellUV = _glesMultiTexCoord1.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _NoiseTex;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp vec4 _NoisePerChannel;
uniform highp vec4 _NoiseTilingPerChannel;
uniform highp vec4 _MidGrey;
uniform highp vec4 _NoiseAmount;
uniform highp float _FrameCount;
const highp vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The grain's weight at a tone: the base amount, the shadow amount fading
// out towards the split and the highlight amount fading in above it.
highp float toneWeight(highp vec3 c) {
  highp float l = dot(c, kLuma);
  highp float shadow = clamp(1.0 + l * _MidGrey.z, 0.0, 1.0);
  highp float highlight = clamp((l - _MidGrey.x) * _MidGrey.y, 0.0, 1.0);
  return _NoiseAmount.x + _NoiseAmount.y * shadow + _NoiseAmount.z * highlight;
}
in highp vec2 noiseUV;
in highp vec2 cellUV;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 0: grain straight into the destination
  highp vec3 grain = vec3(texture(_NoiseTex, noiseUV + cellUV * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.x / 64.0).r,
                         texture(_NoiseTex, noiseUV + cellUV.yx * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.y / 64.0).g,
                         texture(_NoiseTex, noiseUV + (1.0 - cellUV) * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.z / 64.0).b) - 0.5;
  grain *= _NoisePerChannel.rgb;
  lowp vec4 c = texture(_MainTex, uv);
  _glesFragColor = vec4(clamp(c.rgb + grain * toneWeight(c.rgb), 0.0, 1.0), c.a);
}
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 Bind "texcoord1" TexCoord1 "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec4 _glesMultiTexCoord1;
varying highp vec2 uv;
varying highp vec2 noiseUV;
varying highp vec2 cellUV;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesVertex.xy;
  noiseUV = _glesMultiTexCoord0.xy;
  cellUV = _glesMultiTexCoord1.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _NoiseTex;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp vec4 _NoisePerChannel;
uniform highp vec4 _NoiseTilingPerChannel;
uniform highp vec4 _MidGrey;
uniform highp vec4 _NoiseAmount;
uniform highp float _FrameCount;
const highp vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The grain's weight at a tone: the base amount, the shadow amount fading
// out towards the split and the highlight amount fading in above it.
highp float toneWeight(highp vec3 c) {
  highp float l = dot(c, kLuma);
  highp float shadow = clamp(1.0 + l * _MidGrey.z, 0.0, 1.0);
  highp float highlight = clamp((l - _MidGrey.x) * _MidGrey.y, 0.0, 1.0);
  return _NoiseAmount.x + _NoiseAmount.y * shadow + _NoiseAmount.z * highlight;
}
varying highp vec2 noiseUV;
varying highp vec2 cellUV;
varying highp vec2 uv;
void main() {
  // pass 0: grain straight into the destination
  highp vec3 grain = vec3(texture2D(_NoiseTex, noiseUV + cellUV * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.x / 64.0).r,
                         texture2D(_NoiseTex, noiseUV + cellUV.yx * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.y / 64.0).g,
                         texture2D(_NoiseTex, noiseUV + (1.0 - cellUV) * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.z / 64.0).b) - 0.5;
  grain *= _NoisePerChannel.rgb;
  lowp vec4 c = texture2D(_MainTex, uv);
  gl_FragColor = vec4(clamp(c.rgb + grain * toneWeight(c.rgb), 0.0, 1.0), c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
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
uniform lowp sampler2D _NoiseTex;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp vec4 _NoisePerChannel;
uniform highp vec4 _NoiseTilingPerChannel;
uniform highp vec4 _MidGrey;
uniform highp vec4 _NoiseAmount;
uniform highp float _FrameCount;
const highp vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The grain's weight at a tone: the base amount, the shadow amount fading
// out towards the split and the highlight amount fading in above it.
highp float toneWeight(highp vec3 c) {
  highp float l = dot(c, kLuma);
  highp float shadow = clamp(1.0 + l * _MidGrey.z, 0.0, 1.0);
  highp float highlight = clamp((l - _MidGrey.x) * _MidGrey.y, 0.0, 1.0);
  return _NoiseAmount.x + _NoiseAmount.y * shadow + _NoiseAmount.z * highlight;
}
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 1: the reduced grain composited
  lowp vec4 c = texture(_MainTex, uv);
  highp vec3 grain = (texture(_NoiseTex, uv).rgb - 0.5) * _NoisePerChannel.rgb;
  _glesFragColor = vec4(clamp(c.rgb + grain * toneWeight(c.rgb), 0.0, 1.0), c.a);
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
uniform lowp sampler2D _NoiseTex;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp vec4 _NoisePerChannel;
uniform highp vec4 _NoiseTilingPerChannel;
uniform highp vec4 _MidGrey;
uniform highp vec4 _NoiseAmount;
uniform highp float _FrameCount;
const highp vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The grain's weight at a tone: the base amount, the shadow amount fading
// out towards the split and the highlight amount fading in above it.
highp float toneWeight(highp vec3 c) {
  highp float l = dot(c, kLuma);
  highp float shadow = clamp(1.0 + l * _MidGrey.z, 0.0, 1.0);
  highp float highlight = clamp((l - _MidGrey.x) * _MidGrey.y, 0.0, 1.0);
  return _NoiseAmount.x + _NoiseAmount.y * shadow + _NoiseAmount.z * highlight;
}
varying highp vec2 uv;
void main() {
  // pass 1: the reduced grain composited
  lowp vec4 c = texture2D(_MainTex, uv);
  highp vec3 grain = (texture2D(_NoiseTex, uv).rgb - 0.5) * _NoisePerChannel.rgb;
  gl_FragColor = vec4(clamp(c.rgb + grain * toneWeight(c.rgb), 0.0, 1.0), c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ZWrite Off 
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 Bind "texcoord1" TexCoord1 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
out highp vec2 uv;
out highp vec2 noiseUV;
out highp vec2 cellUV;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesVertex.xy;
  noiseUV = _glesMultiTexCoord0.xy;
  cellUV = _glesMultiTexCoord1.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _NoiseTex;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp vec4 _NoisePerChannel;
uniform highp vec4 _NoiseTilingPerChannel;
uniform highp vec4 _MidGrey;
uniform highp vec4 _NoiseAmount;
uniform highp float _FrameCount;
const highp vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The grain's weight at a tone: the base amount, the shadow amount fading
// out towards the split and the highlight amount fading in above it.
highp float toneWeight(highp vec3 c) {
  highp float l = dot(c, kLuma);
  highp float shadow = clamp(1.0 + l * _MidGrey.z, 0.0, 1.0);
  highp float highlight = clamp((l - _MidGrey.x) * _MidGrey.y, 0.0, 1.0);
  return _NoiseAmount.x + _NoiseAmount.y * shadow + _NoiseAmount.z * highlight;
}
in highp vec2 noiseUV;
in highp vec2 cellUV;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 2: grain into the reduced target
  highp vec3 grain = vec3(texture(_NoiseTex, noiseUV + cellUV * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.x / 64.0).r,
                         texture(_NoiseTex, noiseUV + cellUV.yx * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.y / 64.0).g,
                         texture(_NoiseTex, noiseUV + (1.0 - cellUV) * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.z / 64.0).b) - 0.5;
  grain *= _NoisePerChannel.rgb;
  _glesFragColor = vec4(grain + 0.5, 1.0);
}
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 Bind "texcoord1" TexCoord1 "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec4 _glesMultiTexCoord1;
varying highp vec2 uv;
varying highp vec2 noiseUV;
varying highp vec2 cellUV;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesVertex.xy;
  noiseUV = _glesMultiTexCoord0.xy;
  cellUV = _glesMultiTexCoord1.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _NoiseTex;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp vec4 _NoisePerChannel;
uniform highp vec4 _NoiseTilingPerChannel;
uniform highp vec4 _MidGrey;
uniform highp vec4 _NoiseAmount;
uniform highp float _FrameCount;
const highp vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The grain's weight at a tone: the base amount, the shadow amount fading
// out towards the split and the highlight amount fading in above it.
highp float toneWeight(highp vec3 c) {
  highp float l = dot(c, kLuma);
  highp float shadow = clamp(1.0 + l * _MidGrey.z, 0.0, 1.0);
  highp float highlight = clamp((l - _MidGrey.x) * _MidGrey.y, 0.0, 1.0);
  return _NoiseAmount.x + _NoiseAmount.y * shadow + _NoiseAmount.z * highlight;
}
varying highp vec2 noiseUV;
varying highp vec2 cellUV;
varying highp vec2 uv;
void main() {
  // pass 2: grain into the reduced target
  highp vec3 grain = vec3(texture2D(_NoiseTex, noiseUV + cellUV * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.x / 64.0).r,
                         texture2D(_NoiseTex, noiseUV + cellUV.yx * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.y / 64.0).g,
                         texture2D(_NoiseTex, noiseUV + (1.0 - cellUV) * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.z / 64.0).b) - 0.5;
  grain *= _NoisePerChannel.rgb;
  gl_FragColor = vec4(grain + 0.5, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
