#pragma once
// The hidden textures realtime GI writes on the CPU and uploads: lightmap
// atlas textures and dynamic cubemaps. Both are made from code, hidden and
// never saved (hide flags 61), with zeroed CPU texels of their own, and are
// uploaded once at creation.
//
// Threading: main thread. Ownership: the caller's (DeleteSingleObject).
class Texture2D;
class Cubemap;

// No mipmaps. Null when the size or format is refused.
Texture2D* CreateGITexture2D(int width, int height, int format, int lightmapFormat, const char* name);
// edge x edge faces with the mip flags of Texture2D::InitTexture, trilinear,
// named "Kyvex GI cubemap". Null when the size or format is refused.
Cubemap* CreateGICubemap(int edge, int format, int lightmapFormat, int mipFlags);
