// The programs of "Hidden/Unlit Texture" (UnlitTexture.shader),
// for OpenGL ES 3 and 2 alike.
#include "../../Shaders/GLSL/Effect.glsl"
#include "../../Shaders/GLSL/BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
KX_VARYING highp vec2 uv;
void main() {
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#endif
