// The programs of "Hidden/Crease Depth Fetch" (CreaseDepthFetch.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
KX_VARYING highp vec2 uv;
void main() {
  highp float d = KX_TEXTURE(_CameraDepthTexture, uv).r;
  kx_FragColor = vec4(d, d, d, 1.0);
}
#endif
