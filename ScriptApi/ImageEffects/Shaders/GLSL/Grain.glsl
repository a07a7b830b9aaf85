// The grain passes' shared stages, for OpenGL ES 3 and 2 alike. A pass
// that defines GRAIN_CELLS draws the grid of grain cells (its vertices give
// the image position, the noise tile's place and the cell's corner); any
// other pass is a blit. Fragment stages get the grain read from the noise
// tile, its weight by tone and the image with the grain added.
#ifdef GRAIN_CELLS
KX_VARYING highp vec2 noiseUV;
KX_VARYING highp vec2 cellUV;
#ifdef VERTEX
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord1;
KX_VARYING highp vec2 uv;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesVertex.xy;
  noiseUV = _glesMultiTexCoord0.xy;
  cellUV = _glesMultiTexCoord1.xy;
}
#endif
#else
#include "BlitVertex.glsl"
#endif

#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _NoiseTex;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp vec4 _NoisePerChannel;
uniform highp vec4 _MidGrey;
uniform highp vec4 _NoiseAmount;
const highp vec3 kLuma = vec3(0.299, 0.587, 0.114);
KX_VARYING highp vec2 uv;

// The grain's weight at a tone: the base amount, the shadow amount fading
// out towards the split and the highlight amount fading in above it.
highp float toneWeight(highp vec3 c) {
  highp float l = dot(c, kLuma);
  highp float shadow = clamp(1.0 + l * _MidGrey.z, 0.0, 1.0);
  highp float highlight = clamp((l - _MidGrey.x) * _MidGrey.y, 0.0, 1.0);
  return _NoiseAmount.x + _NoiseAmount.y * shadow + _NoiseAmount.z * highlight;
}

// The image's colour with the grain added by the tone's weight.
lowp vec4 grained(lowp vec4 c, highp vec3 grain) {
  return vec4(clamp(c.rgb + grain * toneWeight(c.rgb), 0.0, 1.0), c.a);
}

// The reduced grain target's grain at the blit's position, about 0.
highp vec3 reducedGrain() {
  return (KX_TEXTURE(_NoiseTex, uv).rgb - 0.5) * _NoisePerChannel.rgb;
}

#ifdef GRAIN_CELLS
// The noise tile read at a corner of the cell, `tiling` texels a cell,
// moved by `shift`.
highp vec4 noiseAt(highp vec2 corner, highp float tiling, highp vec2 shift) {
  return KX_TEXTURE(_NoiseTex, noiseUV + corner * _NoiseTex_TexelSize.xy * tiling + shift);
}

// Colour grain about 0: each channel from another corner of the cell.
highp vec3 colourGrain(highp vec3 tiling, highp vec2 shift) {
  return (vec3(noiseAt(cellUV, tiling.x, shift).r, noiseAt(cellUV.yx, tiling.y, shift).g,
               noiseAt(1.0 - cellUV, tiling.z, shift).b) - 0.5) * _NoisePerChannel.rgb;
}

// Monochrome grain about 0.
highp vec3 monochromeGrain(highp float tiling, highp vec2 shift) {
  return vec3(noiseAt(cellUV, tiling, shift).r - 0.5) * _NoisePerChannel.rgb;
}
#endif
#endif
