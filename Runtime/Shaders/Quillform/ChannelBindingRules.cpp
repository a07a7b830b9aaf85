/*
 * Filters source-to-target pairs before they reach a pass's channel record, and turns channel
 * names into the source indices those pairs use.
 */
#include "Runtime/Shaders/Quillform/ChannelBindingRules.h"

#include <cstdio>
#include <strings.h>

#include "Runtime/Shaders/Quillform/ShaderErrors.h"

namespace Quillform
{
namespace
{
// A name's position is its source index, and ValidateChannelBinding's literals count on this
// order: TEXCOORD to TANGENT must stay 3 to 7.
const char* const kSourceNames[kChannelSourceCount] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                                       "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
}

void BindChannel(VertexChannelBindings& bindings, int32_t source, int32_t target, bool validate,
                 ShaderErrors& errors)
{
  // Without `validate` the pair is added unchecked and no error is logged.
  if (validate && !ValidateChannelBinding(source, target, errors))
    return;
  bindings.Add(source, target);
}

bool ValidateChannelBinding(int32_t source, int32_t target, ShaderErrors& errors)
{
  // COLOR (2) to 1 passes, while 2 to 3 matches no clause and fails.
  const bool accepted = (source == 0 && target == 0) || target == -1 || (target >= 12 && target <= 27) ||
                        (source == 1 && target == 2) || (source == 2 && target == 1) ||
                        (source >= 3 && source <= 7 && target >= 3 && target <= 11);
  if (!accepted)
  {
    char message[96];
    std::snprintf(message, sizeof message, "Invalid channel binding (%d to %d)", source, target);
    AddShaderError(errors, message, 0, false);
  }
  return accepted;
}

int32_t FindChannelSource(const char* name)
{
  for (int32_t i = 0; i < kChannelSourceCount; ++i)
    if (strcasecmp(name, kSourceNames[i]) == 0)
      return i;
  return -1;
}
} // namespace Quillform
