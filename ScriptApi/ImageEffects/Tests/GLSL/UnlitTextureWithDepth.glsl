// The programs of "Hidden/Unlit Texture With Depth" (UnlitTextureWithDepth.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "../../Shaders/GLSL/Effect.glsl"
#include "../../Shaders/GLSL/BlitVertex.glsl"
#ifdef FRAGMENT
KX_VARYING highp vec2 uv;
#if PASS == 0
uniform lowp sampler2D _MainTex;
void main() {
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#elif PASS == 1
void main() {
  kx_FragColor = vec4(0.0);
}
#endif
#endif
