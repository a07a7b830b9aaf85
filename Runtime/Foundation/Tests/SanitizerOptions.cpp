// Options for runs under AddressSanitizer: the out-of-memory tests ask for
// impossible sizes and need the system heap to answer null, as it does
// without the sanitizer.
extern "C" const char* __asan_default_options()
{
  return "allocator_may_return_null=1";
}
