// Arbitrary bytes as Quillform text: the parse must succeed or fail softly,
// and a failed parse must say why with at least one error (not only
// warnings). Built with libFuzzer by scripts/ci/shaders.sh; the seeds are
// replayed by the test run through ParseShaderTextReplay.cpp.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Shaders/Quillform/ParseShaderText.h"

namespace
{
bool StartRuntime()
{
  Thread::SetCurrentThreadAsMainThread();
  InitializeMemory();
  RunInitializers();
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static bool started = StartRuntime();
  (void)started;
  Quillform::ShaderErrors errors;
  const Quillform::SubProgramPlatform platform{11, {"gles3", "gles"}};
  Quillform::ParsedShader* parsed =
      Quillform::ParseShaderText(reinterpret_cast<const char*>(data), size, platform, errors);
  if (parsed == nullptr && !errors.HasErrors())
  {
    std::fprintf(stderr, "a rejected text carries no error\n");
    std::abort();
  }
  Quillform::DestroyParsedShader(parsed);
  return 0;
}
