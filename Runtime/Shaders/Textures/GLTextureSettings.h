#pragma once
// GLTextureSettings: the sampler settings every texture stores (filter,
// anisotropy, mip bias, wrap) and their application to the device, clamped
// by the process-wide anisotropy limits that Texture keeps.
// Threading: main thread.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GLTextureSettings
{
  int m_FilterMode = 1; // 0 point, 1 bilinear, 2 trilinear
  int m_Aniso = 1;      // requested anisotropy; 0 and 1 mean none
  float m_MipBias = 0;  // mip level bias
  int m_WrapMode = 0;   // 0 repeat, 1 clamp

  void Reset() { *this = GLTextureSettings(); }
  // Brings filter into 0-2 and wrap into 0-1.
  void CheckConsistency();
  // The anisotropy level the device receives: 1 for point filtering or no
  // request, else the request clamped into the global limits.
  int GetDeviceAnisoLevel() const;
  void Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const;

  static const char* GetTypeString() { return "GLTextureSettings"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(m_FilterMode, "m_FilterMode");
    transfer.Transfer(m_Aniso, "m_Aniso");
    transfer.Transfer(m_MipBias, "m_MipBias");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
  }
};
