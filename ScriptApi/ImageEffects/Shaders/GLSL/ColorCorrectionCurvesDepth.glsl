// The programs of "Hidden/Color Correction Curves Depth" (ColorCorrectionCurvesDepth.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform highp vec4 _ZCurve_TexelSize;
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _RgbDepthTex;
uniform lowp sampler2D _ZCurve;
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2D _RgbTex;
uniform highp float _Saturation;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// The channel rows of a 256 x 4 strip: red 0, green 1, blue 2.
highp vec3 curves(lowp sampler2D strip, highp vec3 c) {
  ivec3 x = ivec3(clamp(c, 0.0, 1.0) * 255.0 + 0.5);
  return vec3(KX_TEXEL(strip, ivec2(x.r, 0), vec2(1.0 / 256.0, 0.25)).r, KX_TEXEL(strip, ivec2(x.g, 1), vec2(1.0 / 256.0, 0.25)).g, KX_TEXEL(strip, ivec2(x.b, 2), vec2(1.0 / 256.0, 0.25)).b);
}
highp vec3 saturate_by(highp vec3 c) { return mix(vec3(dot(c, kLuma)), c, _Saturation); }
KX_VARYING highp vec2 uv;
void main() {
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp float depth = KX_TEXTURE(_CameraDepthTexture, uv).r;
  highp float weight = KX_TEXEL(_ZCurve, ivec2(int(clamp(depth, 0.0, 1.0) * 255.0 + 0.5), 0), _ZCurve_TexelSize.xy).r;
  kx_FragColor = vec4(saturate_by(mix(curves(_RgbTex, c.rgb), curves(_RgbDepthTex, c.rgb), weight)), c.a);
}
#endif
