/*
 * Builds the one shared pair of lists on first call.
 */
#include "Runtime/GfxDevice/GfxDeviceEventLists.h"

GfxDeviceEventLists& GetGfxDeviceEventLists()
{
  static GfxDeviceEventLists lists;
  return lists;
}
