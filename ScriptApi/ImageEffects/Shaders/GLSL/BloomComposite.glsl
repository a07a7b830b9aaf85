// The programs of "Hidden/Bloom Composite" (BloomComposite.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _ColorBuffer;
uniform highp float _Intensity;
KX_VARYING highp vec2 uv;
#if PASS == 0
void main() {
  // pass 0: screen blend over the colour buffer
  lowp vec4 bloom = KX_TEXTURE(_MainTex, uv) * _Intensity;
  lowp vec4 c = KX_TEXTURE(_ColorBuffer, uv);
  kx_FragColor = vec4(1.0 - (1.0 - c.rgb) * (1.0 - clamp(bloom.rgb, 0.0, 1.0)), c.a);
}
#elif PASS == 1
void main() {
  // pass 1: added to the colour buffer
  lowp vec4 c = KX_TEXTURE(_ColorBuffer, uv);
  kx_FragColor = vec4(c.rgb + KX_TEXTURE(_MainTex, uv).rgb * _Intensity, c.a);
}
#elif PASS == 2
void main() {
  // pass 2: four-tap downsample
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  kx_FragColor = (KX_TEXTURE(_MainTex, uv + o) + KX_TEXTURE(_MainTex, uv - o) + KX_TEXTURE(_MainTex, uv + vec2(o.x, -o.y)) + KX_TEXTURE(_MainTex, uv - vec2(o.x, -o.y))) * 0.25;
}
#elif PASS == 3
void main() {
  // pass 3: multiplied by the mask in the colour buffer
  kx_FragColor = KX_TEXTURE(_MainTex, uv) * KX_TEXTURE(_ColorBuffer, uv);
}
#elif PASS == 4
void main() {
  // pass 4: plain copy
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#elif PASS == 5
void main() {
  // pass 5: plain copy
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#elif PASS == 6
void main() {
  // pass 6: box downsample
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  kx_FragColor = (KX_TEXTURE(_MainTex, uv + o) + KX_TEXTURE(_MainTex, uv - o) + KX_TEXTURE(_MainTex, uv + vec2(o.x, -o.y)) + KX_TEXTURE(_MainTex, uv - vec2(o.x, -o.y))) * 0.25;
}
#elif PASS == 7
void main() {
  // pass 7: the target multiplied by the mask in place
  kx_FragColor = KX_TEXTURE(_ColorBuffer, uv);
}
#elif PASS == 8
void main() {
  // pass 8: plain copy
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#elif PASS == 9
void main() {
  // pass 9: added onto the target
  kx_FragColor = KX_TEXTURE(_MainTex, uv) * _Intensity;
}
#elif PASS == 10
void main() {
  // pass 10: the brighter of the target and the image
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#endif
#endif
