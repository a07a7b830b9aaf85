// kyvex-gi-fixture: writes a scene's precomputed GI files for the player's
// fixture scenes, in the layout the engine reads (<folder>/<2 digits>/
// <32 hex digits>.<kind>).
//
//   kyvex-gi-fixture <GI folder> <statement>...
//     system <data hash> <kit GUID> <output width> <output height> [instance <hash> <x> <y> <w> <h>]...
//     probeset <data hash> <kit GUID> <probe count>
//
// Hashes and GUIDs are 32 hexadecimal digits in memory order (as the file
// names and the scene mapping's bytes). Exit status 1 on a bad statement or
// a failed write, with the reason on standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Kits/GI/Tests/Support/GIFixtures.h"

namespace
{
using namespace kgi::fixtures;

bool IsHash(const char* text) { return text != nullptr && std::strlen(text) == 32; }

int Fail(const char* reason, const char* at)
{
  std::fprintf(stderr, "kyvex-gi-fixture: %s: %s\n", reason, at != nullptr ? at : "(end)");
  return 1;
}

// Parses one statement from argv[i]; advances i past it.
int WriteStatement(const std::string& folder, int argc, char** argv, int& i)
{
  const std::string kind = argv[i++];
  auto next = [&]() -> const char* { return i < argc ? argv[i++] : nullptr; };
  if (kind == "system")
  {
    const char* data = next();
    const char* guid = next();
    const char* width = next();
    const char* height = next();
    if (!IsHash(data) || !IsHash(guid) || width == nullptr || height == nullptr)
      return Fail("system needs <data hash> <kit GUID> <width> <height>", data);
    SystemFixture fixture;
    fixture.system = GuidFromText(guid);
    fixture.outputWidth = std::atoi(width);
    fixture.outputHeight = std::atoi(height);
    while (i < argc && std::strcmp(argv[i], "instance") == 0)
    {
      ++i;
      const char* instance = next();
      const char* values[4] = {next(), next(), next(), next()};
      if (!IsHash(instance) || values[3] == nullptr)
        return Fail("instance needs <hash> <x> <y> <w> <h>", instance);
      fixture.instances.push_back(kgi::AlbedoInstance{GuidFromText(instance), std::atoi(values[0]),
                                                      std::atoi(values[1]), std::atoi(values[2]),
                                                      std::atoi(values[3])});
    }
    return WriteSystemFiles(folder, GuidFromText(data), fixture) ? 0 : Fail("cannot write the system", data);
  }
  if (kind == "probeset")
  {
    const char* data = next();
    const char* guid = next();
    const char* count = next();
    if (!IsHash(data) || !IsHash(guid) || count == nullptr)
      return Fail("probeset needs <data hash> <kit GUID> <probe count>", data);
    const ProbeSetFixture fixture{GuidFromText(guid), std::atoi(count)};
    return WriteProbeSetFile(folder, GuidFromText(data), fixture) ? 0 : Fail("cannot write the probe set", data);
  }
  return Fail("unknown statement", kind.c_str());
}
} // namespace

int main(int argc, char** argv)
{
  if (argc < 3)
    return Fail("usage: kyvex-gi-fixture <GI folder> <statement>...", nullptr);
  const std::string folder = argv[1];
  for (int i = 2; i < argc;)
    if (int status = WriteStatement(folder, argc, argv, i))
      return status;
  return 0;
}
