/*
 * Decides whether a SubProgram block belongs to another platform, by searching its platform string
 * for a name the current renderer accepts.
 */
#include "Runtime/Shaders/Quillform/SubProgramPlatform.h"

#include <cstring>

namespace Quillform
{
namespace
{
const char* FixedPlatformName(int renderer)
{
  switch (renderer)
  {
  case 0: return "opengl";
  case 1: return "d3d9";
  case 2: return "d3d11";
  case 3: return "ps3";
  case 6: return "xbox360";
  case 12: return "psp2";
  case 13: return "ps4";
  case 14: return "xboxone";
  default: return nullptr;
  }
}

bool IsOpenGLFamilyRenderer(int renderer) { return renderer == 8 || renderer == 11 || renderer == 17; }
} // namespace

bool IsForeignSubProgramPlatform(const SubProgramPlatform& platform, const char* platformString)
{
  if (platformString == nullptr)
    return false;
  // A substring match: for renderer 2 the string "d3d9 d3d11" is kept, while "d3d9" alone is
  // foreign.
  if (const char* name = FixedPlatformName(platform.renderer))
    return std::strstr(platformString, name) == nullptr;
  if (!IsOpenGLFamilyRenderer(platform.renderer))
    return false;
  // One match is enough; with an empty family list every string is foreign.
  for (const std::string& family : platform.familyNames)
    if (std::strstr(platformString, family.c_str()) != nullptr)
      return false;
  return true;
}
} // namespace Quillform
