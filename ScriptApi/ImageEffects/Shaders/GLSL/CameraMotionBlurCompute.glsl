// The programs of "Hidden/Camera Motion Blur Compute" (CameraMotionBlurCompute.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
KX_VARYING highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return KX_TEXEL(_MainTex, ivec2(gl_FragCoord.xy), _MainTex_TexelSize.xy);
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += KX_TEXTURE(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
#if PASS == 0
void main() {
  // the largest velocity of the tile (K x K velocity texels around it)
  highp vec2 centre = uv * _MainTex_TexelSize.zw;
  highp float k = max(_MaxRadiusOrKInPaper, 1.0);
  highp vec2 corner = centre - vec2(k * 0.5);
  highp vec2 best = vec2(0.0);
  for (int j = 0; j < 10; ++j) {
    if (float(j) >= k) break;
    for (int i = 0; i < 10; ++i) {
      if (float(i) >= k) break;
      highp vec2 v = KX_TEXTURE(_MainTex, (corner + vec2(float(i), float(j)) + 0.5) * _MainTex_TexelSize.xy).xy;
      if (dot(v, v) > dot(best, best)) best = v;
    }
  }
  kx_FragColor = vec4(best, 0.0, 1.0);
}
#elif PASS == 1
void main() {
  // the largest velocity of the 3 x 3 tiles around
  highp vec2 best = vec2(0.0);
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      highp vec2 v = KX_TEXTURE(_MainTex, uv + vec2(float(i), float(j)) * _MainTex_TexelSize.xy).xy;
      if (dot(v, v) > dot(best, best)) best = v;
    }
  kx_FragColor = vec4(best, 0.0, 1.0);
}
#elif PASS == 2
void main() {
  // tiled blur: along the neighbourhood's largest velocity
  kx_FragColor = BlurAlong(KX_TEXTURE(_NeighbourMaxTex, uv).xy, 0.0);
}
#endif
#endif
