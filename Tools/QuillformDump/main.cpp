// quillform-dump [--renderer N] [--family NAME]... FILE
// Parses a Quillform shader file as the player would on renderer N (11 with
// the families gles3 and gles unless told otherwise), composed as the data
// builder stores it (its #include, #programs and #variants lines), and
// prints the parsed tree, then the error list, each error at its line of
// the file (or "<file> line N" of an included one). Exit status 0 when the
// text was accepted, 1 when it was not, 2 on bad usage or a file that cannot
// be read or composed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Shaders/Quillform/ParseShaderText.h"
#include "Tools/DataBuilder/ShaderSourceText.h"
#include "Tools/QuillformDump/QuillformTreePrinter.h"

namespace
{
int Usage()
{
  std::fprintf(stderr, "usage: quillform-dump [--renderer N] [--family NAME]... FILE\n");
  return 2;
}
} // namespace

int main(int argc, char** argv)
{
  Quillform::SubProgramPlatform platform{11, {}};
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i)
  {
    if (std::strcmp(argv[i], "--renderer") == 0 && i + 1 < argc)
      platform.renderer = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--family") == 0 && i + 1 < argc)
      platform.familyNames.emplace_back(argv[++i]);
    else if (path == nullptr && argv[i][0] != '-')
      path = argv[i];
    else
      return Usage();
  }
  if (path == nullptr)
    return Usage();
  if (platform.familyNames.empty())
    platform.familyNames = {"gles3", "gles"};

  std::string text, problem;
  std::vector<ShaderTextLine> origins;
  if (!ReadShaderText(path, text, problem, &origins))
  {
    std::fprintf(stderr, "quillform-dump: %s\n", problem.c_str());
    return 2;
  }
  const auto place = [&](int line) {
    if (line < 1 || static_cast<size_t>(line) > origins.size())
      return "line " + std::to_string(line);
    const ShaderTextLine& origin = origins[static_cast<size_t>(line) - 1];
    return (origin.file == path ? std::string() : origin.file + " ") + "line " + std::to_string(origin.line);
  };

  Thread::SetCurrentThreadAsMainThread();
  InitializeMemory();
  RunInitializers();
  int status = 1;
  {
    Quillform::ShaderErrors errors;
    Quillform::ParsedShader* parsed = Quillform::ParseShaderText(text.data(), text.size(), platform, errors);
    if (parsed != nullptr)
    {
      PrintParsedShader(stdout, *parsed);
      Quillform::DestroyParsedShader(parsed);
      status = 0;
    }
    PrintShaderErrors(stdout, errors, place);
  }
  RunCleanups();
  CleanupMemory();
  return status;
}
