// The programs of "Hidden/Noise And Scratches" (NoiseAndScratches.shader)
// and, with LUMINANCE_GRAIN, of "Hidden/Noise And Scratches Secondary" (the
// grain in the luminance only), for OpenGL ES 3 and 2 alike: the image with
// grain and scratches added, each read from its moving, scaled texture.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _GrainTex;
uniform lowp sampler2D _ScratchTex;
uniform highp vec4 _GrainOffsetScale;
uniform highp vec4 _ScratchOffsetScale;
uniform highp vec4 _Intensity;
KX_VARYING highp vec2 uv;
void main() {
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp vec3 grain = KX_TEXTURE(_GrainTex, uv * _GrainOffsetScale.zw + _GrainOffsetScale.xy).rgb - 0.5;
  highp vec3 scratch = KX_TEXTURE(_ScratchTex, uv * _ScratchOffsetScale.zw + _ScratchOffsetScale.xy).rgb - 0.5;
#ifdef LUMINANCE_GRAIN
  grain = vec3(dot(grain, vec3(0.299, 0.587, 0.114)));
#endif
  kx_FragColor = vec4(clamp(c.rgb + grain * _Intensity.x + scratch * _Intensity.y, 0.0, 1.0), c.a);
}
#endif
