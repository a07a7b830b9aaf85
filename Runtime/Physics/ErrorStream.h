#pragma once
// The physics kit's error reports into the engine log: debug warnings
// (code 2) and performance warnings (code 128) are dropped, debug info
// (code 1) is logged once as a plain message, anything else is an error
// at the kit's source position.
// Threading: any thread (the log is thread-safe).
#include "Kits/Physics3D/Physics3DCallbacks.h"

class ErrorStream : public physics3d::ErrorCallback
{
public:
    void reportError(int32_t code, const char* message, const char* file, int line) override;
};
