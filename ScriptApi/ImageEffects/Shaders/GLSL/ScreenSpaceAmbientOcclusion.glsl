// The programs of "Hidden/Screen Space Ambient Occlusion" (ScreenSpaceAmbientOcclusion.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _CameraDepthNormalsTexture_TexelSize;
uniform highp sampler2D _RandomTexture;
uniform highp sampler2D _SSAO;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
KX_VARYING highp vec2 uv;
// The view-space point of the depth-and-normals texel at p, placed at the
// texel's centre (its depth is the centre's: anywhere else a sloped surface
// would seem to rise above itself). The texture keeps the depth as a share
// of the far plane (z the high and w the low 8 bits); the far plane spans
// 2 _FarCorner.xy world units at _FarCorner.z.
highp vec3 ViewPoint(highp vec2 at) {
  highp vec2 texel = _CameraDepthNormalsTexture_TexelSize.xy;
  highp vec2 p = (floor(at / texel) + 0.5) * texel;
  highp vec2 zw = KX_TEXTURE(_CameraDepthNormalsTexture, p).zw;
  highp float depth = (zw.x + zw.y / 255.0) * _FarCorner.z;
  return vec3((p * 2.0 - 1.0) * _FarCorner.xy / _FarCorner.z * depth, -depth);
}
// The view-space normal at p, from its stereographic x and y.
highp vec3 ViewNormal(highp vec2 p) {
  highp vec2 e = (KX_TEXTURE(_CameraDepthNormalsTexture, p).xy * 2.0 - 1.0) * 1.7777;
  highp float s = dot(e, e);
  return vec3(e * 2.0, 1.0 - s) / (1.0 + s);
}
// The share of light left, in world units throughout so that the radius,
// the minimum height and the attenuation mean the same at any distance and
// for any far plane: samples on rings within the radius around the point
// occlude when they stand above its surface (along its normal) by more than
// the minimum delta (plus one step of the stored depth, whose precision is
// the far plane over 65025), less the farther they are.
highp float Occlusion(int count) {
  highp vec3 centre = ViewPoint(uv);
  highp vec3 normal = ViewNormal(uv);
  highp float depth = max(-centre.z, 0.0001);
  // One world unit at the point's depth, in texture coordinates.
  highp vec2 perUnit = _FarCorner.z / (2.0 * _FarCorner.xy * depth);
  highp float minHeight = _Params.y + _FarCorner.z / 65025.0;
  highp float angle = KX_TEXTURE(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
  highp float occ = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= count) break;
    highp float a = angle + float(i) * 2.3999632;
    highp float r = _Params.x * (float(i) + 1.0) / float(count);
    highp vec3 v = ViewPoint(uv + vec2(cos(a), sin(a)) * r * perUnit) - centre;
    if (dot(normal, v) > minHeight)
      occ += clamp(1.0 - length(v) * _Params.z, 0.0, 1.0);
  }
  return clamp(1.0 - occ / float(count) * _Params.w, 0.0, 1.0);
}
#if PASS == 0
void main() {
  // occlusion with 8 samples
  kx_FragColor = vec4(vec3(Occlusion(8)), 1.0);
}
#elif PASS == 1
void main() {
  // occlusion with 12 samples
  kx_FragColor = vec4(vec3(Occlusion(12)), 1.0);
}
#elif PASS == 2
void main() {
  // occlusion with 16 samples
  kx_FragColor = vec4(vec3(Occlusion(16)), 1.0);
}
#elif PASS == 3
void main() {
  // separable blur of the occlusion along the texel offset, five taps, each
  // counted by how near its depth is to the centre's, so that the shade of
  // one surface does not bleed onto another in front of or behind it
  highp vec2 o = _TexelOffsetScale.xy;
  highp float depth = -ViewPoint(uv).z;
  highp float tolerance = 0.2 * _Params.x + 0.01 * depth;
  highp float sum = 0.0;
  highp float total = 0.0;
  for (int i = -2; i <= 2; ++i) {
    highp vec2 p = uv + float(i) * o;
    highp float w = (i == 0 ? 0.4 : (abs(i) == 1 ? 0.2 : 0.1)) *
                    clamp(1.0 - abs(-ViewPoint(p).z - depth) / tolerance, 0.0, 1.0);
    sum += KX_TEXTURE(_SSAO, p).r * w;
    total += w;
  }
  kx_FragColor = vec4(vec3(sum / total), 1.0);
}
#elif PASS == 4
void main() {
  // composite: the image times the light left
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = vec4(c.rgb * KX_TEXTURE(_SSAO, uv).r, c.a);
}
#endif
#endif
