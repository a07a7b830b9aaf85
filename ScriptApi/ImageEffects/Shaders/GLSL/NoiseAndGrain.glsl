// The programs of "Hidden/Noise And Grain" (NoiseAndGrain.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#ifdef FRAGMENT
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
KX_VARYING highp vec2 uv;
#endif
#if PASS == 0
#ifdef VERTEX
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord1;
KX_VARYING highp vec2 uv;
KX_VARYING highp vec2 noiseUV;
KX_VARYING highp vec2 cellUV;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesVertex.xy;
  noiseUV = _glesMultiTexCoord0.xy;
  cellUV = _glesMultiTexCoord1.xy;
}
#endif
#ifdef FRAGMENT
KX_VARYING highp vec2 noiseUV;
KX_VARYING highp vec2 cellUV;
void main() {
  // pass 0: grain straight into the destination
  highp vec3 grain = vec3(KX_TEXTURE(_NoiseTex, noiseUV + cellUV * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.x / 64.0).r,
                         KX_TEXTURE(_NoiseTex, noiseUV + cellUV.yx * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.y / 64.0).g,
                         KX_TEXTURE(_NoiseTex, noiseUV + (1.0 - cellUV) * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.z / 64.0).b) - 0.5;
  grain *= _NoisePerChannel.rgb;
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = vec4(clamp(c.rgb + grain * toneWeight(c.rgb), 0.0, 1.0), c.a);
}
#endif
#endif
#if PASS == 1
#include "BlitVertex.glsl"
#ifdef FRAGMENT
void main() {
  // pass 1: the reduced grain composited
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp vec3 grain = (KX_TEXTURE(_NoiseTex, uv).rgb - 0.5) * _NoisePerChannel.rgb;
  kx_FragColor = vec4(clamp(c.rgb + grain * toneWeight(c.rgb), 0.0, 1.0), c.a);
}
#endif
#endif
#if PASS == 2
#ifdef VERTEX
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord1;
KX_VARYING highp vec2 uv;
KX_VARYING highp vec2 noiseUV;
KX_VARYING highp vec2 cellUV;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesVertex.xy;
  noiseUV = _glesMultiTexCoord0.xy;
  cellUV = _glesMultiTexCoord1.xy;
}
#endif
#ifdef FRAGMENT
KX_VARYING highp vec2 noiseUV;
KX_VARYING highp vec2 cellUV;
void main() {
  // pass 2: grain into the reduced target
  highp vec3 grain = vec3(KX_TEXTURE(_NoiseTex, noiseUV + cellUV * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.x / 64.0).r,
                         KX_TEXTURE(_NoiseTex, noiseUV + cellUV.yx * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.y / 64.0).g,
                         KX_TEXTURE(_NoiseTex, noiseUV + (1.0 - cellUV) * _NoiseTex_TexelSize.xy * _NoiseTilingPerChannel.z / 64.0).b) - 0.5;
  grain *= _NoisePerChannel.rgb;
  kx_FragColor = vec4(grain + 0.5, 1.0);
}
#endif
#endif
