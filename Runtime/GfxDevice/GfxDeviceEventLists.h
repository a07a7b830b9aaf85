#pragma once
// The graphics layer's own two device-event lists (32 functions each), on
// which engine modules register what a device event asks of them (the text
// module: flush its cached texts on the first, clear the font textures on
// the second). Nothing in this system raises them yet. The plug-ins' own
// device-event callbacks are another list (GfxDeviceSetup.h).
//
// Threading: main thread.
#include "Runtime/Foundation/Init/CallbackArray.h"

struct GfxDeviceEventLists
{
  CallbackArray first;
  CallbackArray second;
};
GfxDeviceEventLists& GetGfxDeviceEventLists();
