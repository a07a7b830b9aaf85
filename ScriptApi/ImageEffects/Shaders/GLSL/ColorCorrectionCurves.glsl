// The programs of "Hidden/Color Correction Curves" (ColorCorrectionCurves.shader)
// and, with DEPTH, of "Hidden/Color Correction Curves Depth", for OpenGL
// ES 3 and 2 alike: each channel through its curve (with DEPTH, blended
// towards the depth curves by the depth weight's curve, which runs over the
// pixel's distance as a share of the far plane), then saturated.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _RgbTex;
uniform highp float _Saturation;
#ifdef DEPTH
uniform lowp sampler2D _RgbDepthTex;
uniform lowp sampler2D _ZCurve;
uniform highp vec4 _ZCurve_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
#endif
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
KX_VARYING highp vec2 uv;

// The channel rows of a 256 x 4 strip: red 0, green 1, blue 2.
highp vec3 curves(lowp sampler2D strip, highp vec3 c) {
  ivec3 x = ivec3(clamp(c, 0.0, 1.0) * 255.0 + 0.5);
  highp vec2 texel = vec2(1.0 / 256.0, 0.25);
  return vec3(KX_TEXEL(strip, ivec2(x.r, 0), texel).r, KX_TEXEL(strip, ivec2(x.g, 1), texel).g,
              KX_TEXEL(strip, ivec2(x.b, 2), texel).b);
}
highp vec3 saturate_by(highp vec3 c) { return mix(vec3(dot(c, kLuma)), c, _Saturation); }

void main() {
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
#ifdef DEPTH
  highp float depth = 1.0 / (_DepthParams.x * KX_TEXTURE(_CameraDepthTexture, uv).r + _DepthParams.y);
  highp float weight = KX_TEXEL(_ZCurve, ivec2(int(clamp(depth, 0.0, 1.0) * 255.0 + 0.5), 0), _ZCurve_TexelSize.xy).r;
  kx_FragColor = vec4(saturate_by(mix(curves(_RgbTex, c.rgb), curves(_RgbDepthTex, c.rgb), weight)), c.a);
#else
  kx_FragColor = vec4(saturate_by(curves(_RgbTex, c.rgb)), c.a);
#endif
}
#endif
