// The words every built-in program is written in, for GLSL ES 3.00 and 1.00
// alike. A program file includes this first; its stages are its lines with
// VERTEX or with FRAGMENT defined (the builder decides the conditionals):
//   KX_ATTRIBUTE  a vertex input (vertex stage)
//   KX_VARYING    a value passed from the vertex to the fragment stage
//   KX_TEXTURE, KX_TEXTURE_CUBE, KX_TEXTURE_BIAS(s, uv, bias),
//   KX_TEXTURE_CUBE_BIAS(s, direction, bias)   texture reads (bias: fragment stage)
//   kx_FragColor  the fragment stage's output colour (at low precision, or
//                 high where the file defines KX_HIGHP_COLOR first: HDR targets)
// Fragment stages take medium precision where a declaration gives none;
// uniforms read by both stages are declared with their precision spelled
// out, so that the two stages agree.
#if __VERSION__ >= 300
#define KX_TEXTURE texture
#define KX_TEXTURE_CUBE texture
#define KX_TEXTURE_BIAS(s, uv, bias) texture(s, uv, bias)
#define KX_TEXTURE_CUBE_BIAS(s, uv, bias) texture(s, uv, bias)
#ifdef VERTEX
#define KX_ATTRIBUTE in
#define KX_VARYING out
#else
#define KX_VARYING in
#endif
#else
#define KX_TEXTURE texture2D
#define KX_TEXTURE_CUBE textureCube
#define KX_TEXTURE_BIAS(s, uv, bias) texture2D(s, uv, bias)
#define KX_TEXTURE_CUBE_BIAS(s, uv, bias) textureCube(s, uv, bias)
#ifdef VERTEX
#define KX_ATTRIBUTE attribute
#define KX_VARYING varying
#else
#define KX_VARYING varying
#endif
#endif

#if defined(FRAGMENT) && __VERSION__ < 300 && defined(SHADOWS_NATIVE) && (defined(SHADOWS_SCREEN) || defined(SHADOWS_DEPTH))
#extension GL_EXT_shadow_samplers : require
#endif
// Shadows compare their texels at the receiving surface's depth there,
// which takes screen-space derivatives (where the device has them).
#if defined(FRAGMENT) && __VERSION__ < 300 && (defined(SHADOWS_SCREEN) || defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE))
#extension GL_OES_standard_derivatives : enable
#endif
#ifdef FRAGMENT
precision mediump float;
#if __VERSION__ >= 300
#ifdef KX_HIGHP_COLOR
out highp vec4 kx_FragColor;
#else
out lowp vec4 kx_FragColor;
#endif
#else
#define kx_FragColor gl_FragColor
#endif
#endif

#ifdef VERTEX
// The engine's per-draw matrices and the vertex inputs it feeds by name.
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
KX_ATTRIBUTE highp vec4 _glesVertex;
#endif

// Where the camera is, in world space.
uniform highp vec4 _WorldSpaceCameraPos;

// A texture property's tiling and offset (its "_ST" vector) applied to uv.
#define KX_TRANSFORM_TEX(uv, st) ((uv) * (st).xy + (st).zw)

// The colour of an HDR-encoded texel by its decode values: x times alpha to
// the power y, times rgb (lightmaps, reflection probes).
#define KX_DECODE_HDR(encoded, decode) ((decode).x * pow(max((encoded).a, 0.0001), (decode).y) * (encoded).rgb)
