#pragma once
// Test hooks of the whole kit: make the next calls of a named operation
// fail with a chosen result, so that callers' failure paths can be driven
// without a broken device. Operations are named as "System_Create",
// "System::init", "ChannelGroup::addGroup", "Channel::setPosition", ...: the
// free function's name, or the class and method. A failing call does
// nothing but answer the result.
//
// Threading: any thread; the failure table has its own lock, and a process
// with no injected failure pays one atomic load per instrumented call.
#include "Kits/Sound/Result.h"

namespace ksound {

// The next `times` calls of `operation` answer `result` (times <= 0: every call).
void InjectFailure(const char* operation, Result result, int times = 1);
void ClearInjectedFailures();

// For the kit's own operations: the injected result that this call of
// `operation` answers, or OK to go on.
Result TakeInjectedFailure(const char* operation);

}  // namespace ksound

// First statement of an instrumented kit operation.
#define KSOUND_ANSWER_INJECTED_FAILURE(operation)                    \
  if (::ksound::Result injected_ = ::ksound::TakeInjectedFailure(operation); injected_ != ::ksound::OK) \
    return injected_
