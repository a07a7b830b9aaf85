#pragma once
// A recorded stretch of device commands that can be played again later
// without issuing them anew (the threaded device client records them; the
// worker and the pass runtime play them). Shared with the device's thread
// like every handed-over block: the count starts at 1, AddRef and Release
// change it atomically from any thread, and the last Release deletes the
// list through its virtual destructor.
#include "Runtime/GfxDevice/GfxThreadSharedObject.h"

namespace Quillform
{
class PropertySheet;
}

class GfxDisplayList : public GfxThreadSharedObject
{
public:
  // Executes the list once, with the property values it reads computed now
  // from `properties` (may be null) and the device's built-in values.
  virtual void Call(const Quillform::PropertySheet* properties) = 0;
};
