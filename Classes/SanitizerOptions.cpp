// Options the sanitizer builds of the player read at start (ignored in a
// plain build). The managed runtime's collector scans stacks conservatively,
// so managed references must stay in real stack frames (no fake stacks), and
// the runtime keeps its own memory until the process ends: only leaks of
// memory it allocated are not reported.
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonoboehm-2.0.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
