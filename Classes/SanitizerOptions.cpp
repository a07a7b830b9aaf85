// Options the sanitizer builds of the player read at start (ignored in a
// plain build). The managed runtime's collector scans stacks conservatively,
// so managed references must stay in real stack frames (no fake stacks), and
// the runtime keeps its own memory until the process ends: only leaks of
// memory it allocated are not reported.
//
// The leak check at exit is off by default: LeakSanitizer's tracer thread
// (the one that stops the others to scan them) now and then crashes at the
// exit of a player with the managed runtime's threads, under load, which
// failed whole runs that had played correctly. scripts/ci/hostile-data.sh
// turns the check on for its runs (ASAN_OPTIONS) and plays a row again
// without it only when that tracer crashed.
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0:detect_leaks=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonoboehm-2.0.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
