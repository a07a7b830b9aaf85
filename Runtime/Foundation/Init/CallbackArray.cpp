/*
 * Logs a refused registration, outside the template so that CallbackArray.h needs no logging
 * header.
 */
#include "Runtime/Foundation/Init/CallbackArray.h"

#include "Runtime/Foundation/Logging/Log.h"

void ReportCallbackArrayFull()
{
  LogMessage("Callback registration failed. Increase kMaxCallback.", 0, __FILE__, __LINE__, 0x11, 0);
}
