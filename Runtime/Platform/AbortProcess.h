#pragma once
// Ends the process at once with a failure status: no further script code,
// no exit handlers, no return. Used when a script exception nobody caught
// reaches the main thread, where script execution cannot go on.
// Threading: any thread.
[[noreturn]] void AbortProcess();
