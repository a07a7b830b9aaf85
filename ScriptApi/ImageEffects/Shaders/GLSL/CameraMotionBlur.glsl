// The programs of "Hidden/Camera Motion Blur" (CameraMotionBlur.shader) and
// of its tile passes in "Hidden/Camera Motion Blur Compute" (PASS 2 to 4),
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
// (source and destination have one size), found from uv since a camera's
// part of the screen offsets the fragment's position.
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5))
    return KX_TEXEL(_MainTex, ivec2(floor(uv / abs(_MainTex_TexelSize.xy))), _MainTex_TexelSize.xy);
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += KX_TEXTURE(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
#if PASS == 0
void main() {
  // velocity in pixels from the depth and the previous view-projection,
  // scaled by the gain, none below the floor, at most the largest velocity
  highp float d = KX_TEXTURE(_CameraDepthTexture, uv).r;
  highp vec4 clip = vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  highp vec4 previous = _ToPrevViewProjCombined * clip;
  previous /= previous.w;
  highp vec2 v = (clip.xy - previous.xy) * 0.5 * _MainTex_TexelSize.zw * _VelocityScale;
  highp float len = length(v);
  if (len < _MinVelocity) v = vec2(0.0);
  else if (len > _MaxVelocity) v *= _MaxVelocity / len;
  kx_FragColor = vec4(v, 0.0, 1.0);
}
#elif PASS == 1
void main() {
  // the velocity buffer shown: |velocity| x scale over the largest velocity
  highp vec2 v = KX_TEXTURE(_MainTex, uv).xy;
  kx_FragColor = vec4(abs(v) * _DisplayVelocityScale / max(_MaxVelocity, 1.0), 0.0, 1.0);
}
#elif PASS == 2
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
#elif PASS == 3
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
#elif PASS == 4
void main() {
  // tiled blur: along the neighbourhood's largest velocity
  kx_FragColor = BlurAlong(KX_TEXTURE(_NeighbourMaxTex, uv).xy, 0.0);
}
#elif PASS == 5
void main() {
  // per-pixel blur along the pixel's own velocity
  kx_FragColor = BlurAlong(KX_TEXTURE(_VelTex, uv).xy, 0.0);
}
#elif PASS == 6
void main() {
  // one camera-wide blur vector
  kx_FragColor = BlurAlong(_BlurDirectionPacked.xy + _BlurDirectionPacked.zw, 0.0);
}
#elif PASS == 7
void main() {
  // tiled blur with the taps jittered by the noise
  highp float jitter = (KX_TEXTURE(_NoiseTex, uv * 8.0).r - 0.5) * _NoiseAmount;
  kx_FragColor = BlurAlong(KX_TEXTURE(_NeighbourMaxTex, uv).xy, jitter);
}
#endif
#endif
