#pragma once
// SubstanceOutputInfo: the parameters of one output of a procedural
// material: which output of the package it shows (its UIDs in the package
// and after linking), the pixel format and alpha handling of the generated
// texture, and the state of that texture on the device. Each
// ProceduralTexture embeds one; its material keeps a copy per output, which
// linking and generation work on.
// Threading: a plain record; whoever holds the copy owns it.
#include <cstdint>

class ProceduralTexture;

// Bits of SubstanceOutputInfo::flags.
enum SubstanceOutputFlags : uint32_t
{
  kSubstanceOutputUploaded = 0x2,        // the texture has a device texture
  kSubstanceOutputRebindAfterUpload = 0x4, // bind into the material after the next generated upload
};

// SubstanceOutputInfo::uploadState: what the device texture holds.
enum SubstanceUploadState
{
  kSubstanceUploadNothing = 0,
  kSubstanceUploadPlaceholder = 1,
  kSubstanceUploadBaked = 3,
  kSubstanceUploadGenerated = 4,
};

struct SubstanceOutputInfo
{
  int textureInstanceID = 0; // the ProceduralTexture the output belongs to
  int type = 0;              // output type ("Type")
  uint32_t flags = 0;        // SubstanceOutputFlags
  int alphaSource = 0;       // alpha-source output type, 0 = none
  uint32_t selectionUID = 0; // the linked UID the linker selects
  int textureFormat = 0;     // TextureFormat of generated pixels, from `format`
  int format = 0;            // "Format": 0 PVRTC RGBA, 1 RAW, 2 PVRTC RGB, 3 RGBA
  bool alphaSourceIsGrayscale = true;
  bool alphaSourceIsInverted = false;
  int mipmaps = 0;
  uint32_t linkedUID = 0; // the output's UID after the linker's renames
  uint32_t storedUID = 0; // its UID in the package
  uint32_t linkedAlphaSourceUID = 0;
  uint32_t storedAlphaSourceUID = 0;
  int uploadState = kSubstanceUploadNothing;
  bool holdsPixels = false; // the texture has received pixels
  int usageMode = 0;        // the texture's m_LightmapFormat at the last format update

  // The texture's own record, with holdsPixels and usageMode taken from the
  // texture as it is now.
  static SubstanceOutputInfo FromTexture(const ProceduralTexture& texture);
};
