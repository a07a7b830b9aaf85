// quillform-dump [--renderer N] [--family NAME]... FILE
// Parses a Quillform shader text as the player would on renderer N (11 with
// the families gles3 and gles unless told otherwise) and prints the parsed
// tree, then the error list. Exit status 0 when the text was accepted, 1
// when it was not, 2 on bad usage or an unreadable file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Shaders/Quillform/ParseShaderText.h"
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

  std::ifstream file(path, std::ios::binary);
  if (!file)
  {
    std::fprintf(stderr, "quillform-dump: cannot read %s\n", path);
    return 2;
  }
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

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
    PrintShaderErrors(stdout, errors);
  }
  RunCleanups();
  CleanupMemory();
  return status;
}
