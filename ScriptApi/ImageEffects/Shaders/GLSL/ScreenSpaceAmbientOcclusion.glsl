// The programs of "Hidden/Screen Space Ambient Occlusion" (ScreenSpaceAmbientOcclusion.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _RandomTexture;
uniform highp sampler2D _SSAO;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
KX_VARYING highp vec2 uv;
// The depth, as a share of the far plane, kept in z and w of the depth-and-normals texture.
highp float DepthAt(highp vec2 p) {
  highp vec2 zw = KX_TEXTURE(_CameraDepthNormalsTexture, p).zw;
  return zw.x + zw.y / 255.0;
}
// The share of light left: samples on rings within the radius (in
// screen units at depth 1, shrinking with distance) that lie closer than
// the centre by more than the minimum delta occlude, less with distance.
highp float Occlusion(int count) {
  highp float d = DepthAt(uv);
  highp float angle = KX_TEXTURE(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
  highp float occ = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= count) break;
    highp float a = angle + float(i) * 2.3999632;
    highp float r = _Params.x * 0.1 * (float(i) + 1.0) / float(count);
    highp vec2 p = uv + vec2(cos(a), sin(a)) * r / max(d * 4.0, 0.25);
    highp float zd = d - DepthAt(p);
    if (zd > _Params.y)
      occ += clamp(1.0 - zd * _Params.z * 4.0, 0.0, 1.0);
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
  // separable blur of the occlusion along the texel offset, five taps
  highp vec2 o = _TexelOffsetScale.xy;
  highp float s = KX_TEXTURE(_SSAO, uv).r * 0.4 + (KX_TEXTURE(_SSAO, uv + o).r + KX_TEXTURE(_SSAO, uv - o).r) * 0.2 +
                  (KX_TEXTURE(_SSAO, uv + 2.0 * o).r + KX_TEXTURE(_SSAO, uv - 2.0 * o).r) * 0.1;
  kx_FragColor = vec4(vec3(s), 1.0);
}
#elif PASS == 4
void main() {
  // composite: the image times the light left
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = vec4(c.rgb * KX_TEXTURE(_SSAO, uv).r, c.a);
}
#endif
#endif
