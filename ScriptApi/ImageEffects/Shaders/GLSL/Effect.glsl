// The words of the image effects' and the water's programs, for GLSL ES
// 3.00 and 1.00 alike: the built-in shaders' (Core.glsl: stages, vertex
// inputs, texture reads), with fragment stages at high precision (their
// kx_FragColor too, since the effects write HDR targets), and
//   KX_TEXTURE_LOD(s, uv, lod)      a texture read at a mip level (vertex stage)
//   KX_TEXTURE_3D(s, uvw)           a volume texture read
//   KX_TEXEL(s, texel, texelSize)   the texel at integer coordinates of a 2D
//                                   texture whose texel size (1 / width,
//                                   1 / height) is given; GLSL ES 1.00 has no
//                                   texel fetch, so there it is a read at the
//                                   texel's centre
//   KX_TEXEL_3D(s, texel, size)     the same for a volume texture of size
//                                   texels a side
// On OpenGL ES 2, volume textures need GL_OES_texture_3D and derivatives
// GL_OES_standard_derivatives: a program using them builds only where the
// device has them (elsewhere its shader is unsupported and the effect
// copies the frame, as its script does on a device without the feature).
#if defined(FRAGMENT) && __VERSION__ < 300
#ifdef GL_OES_standard_derivatives
#extension GL_OES_standard_derivatives : enable
#endif
#ifdef GL_OES_texture_3D
#extension GL_OES_texture_3D : enable
#endif
#endif
#define KX_HIGHP_COLOR
#include "../../../../Resources/Shaders/GLSL/Core.glsl"
#ifdef FRAGMENT
precision highp float;
#endif

#if __VERSION__ >= 300
#define KX_TEXTURE_LOD textureLod
#define KX_TEXTURE_3D texture
#define KX_TEXEL(s, texel, texelSize) texelFetch(s, ivec2(texel), 0)
#define KX_TEXEL_3D(s, texel, size) texelFetch(s, ivec3(texel), 0)
#else
#define KX_TEXTURE_LOD texture2DLod
#define KX_TEXTURE_3D texture3D
#define KX_TEXEL(s, texel, texelSize) texture2D(s, (vec2(ivec2(texel)) + 0.5) * abs(texelSize))
#define KX_TEXEL_3D(s, texel, size) texture3D(s, (vec3(ivec3(texel)) + 0.5) / (size))
#endif
