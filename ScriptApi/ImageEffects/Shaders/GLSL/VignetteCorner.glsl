// The programs of "Hidden/Vignetting" (VignetteCorner.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _VignetteTex;
uniform highp float _Intensity;
uniform highp float _Blur;
KX_VARYING highp vec2 uv;
void main() {
  highp vec2 d = (uv - 0.5) * 2.0;
  highp float mask = dot(d, d);
  lowp vec4 colour = KX_TEXTURE(_MainTex, uv);
  colour = mix(colour, KX_TEXTURE(_VignetteTex, uv), clamp(mask * _Blur, 0.0, 1.0));
  kx_FragColor = vec4(colour.rgb * clamp(1.0 - mask * _Intensity, 0.0, 1.0), colour.a);
}
#endif
