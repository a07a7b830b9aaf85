#pragma once
// The filter that skips SubProgram blocks written for another graphics
// platform. Renderers with a fixed platform name (0 "opengl", 1 "d3d9",
// 2 "d3d11", 3 "ps3", 6 "xbox360", 12 "psp2", 13 "ps4", 14 "xboxone") keep
// a block whose platform string contains that name; the OpenGL-family
// renderers 8, 11 and 17 keep it when it contains any of the family names
// the device lists; other renderers keep every block.
#include <string>
#include <vector>

namespace Quillform
{
struct SubProgramPlatform
{
  int renderer = -1;
  std::vector<std::string> familyNames; // device's OpenGL-family names (renderers 8, 11, 17)
};

// True when the block must be skipped; a null string is never foreign.
bool IsForeignSubProgramPlatform(const SubProgramPlatform& platform, const char* platformString);
} // namespace Quillform
