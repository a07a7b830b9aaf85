/*
 * Keeps one process-wide flag, false until the setter changes it, without locking.
 */
#include "Runtime/GfxDevice/TextureUpdateCaps.h"

namespace
{
bool gThroughCPUCopy = false;
}

bool TextureUpdatesGoThroughCPUCopy()
{
    return gThroughCPUCopy;
}

void SetTextureUpdatesGoThroughCPUCopy(bool throughCPUCopy)
{
    gThroughCPUCopy = throughCPUCopy;
}
