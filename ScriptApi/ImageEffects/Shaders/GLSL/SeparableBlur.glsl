// The programs of "Hidden/Separable Blur" (SeparableBlur.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _Offsets;
KX_VARYING highp vec2 uv;
void main() {
  float weights[7];
  weights[0] = 0.0205; weights[1] = 0.0855; weights[2] = 0.232; weights[3] = 0.324; weights[4] = 0.232; weights[5] = 0.0855; weights[6] = 0.0205;
  lowp vec4 sum = vec4(0.0);
  for (int i = 0; i < 7; ++i)
    sum += KX_TEXTURE(_MainTex, uv + _Offsets.xy * float(i - 3)) * weights[i];
  kx_FragColor = sum;
}
#endif
