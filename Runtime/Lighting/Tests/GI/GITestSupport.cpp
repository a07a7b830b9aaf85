/*
 * Sets up the file system and the object classes once per process, and gives each GITest a
 * temporary folder, an upload-counting device and hooks that record log and console output. The
 * hooks are plain functions without a context argument, so the records live in file-level
 * variables, and one mutex guards them because worker threads print too. The fixture clears the
 * records before it installs the hooks, so a test sees just its own messages.
 */
#include "Runtime/Lighting/Tests/GI/GITestSupport.h"

#include <ftw.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"

namespace
{
class GIEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    CreateFileSystem();
    RegisterObjectModelClasses();
    RegisterTextureClasses();
    RegisterLightingClasses();
    InitializeClassRegistry();
    CallClassInitCallbacks();
  }
  void TearDown() override
  {
    CallClassCleanupCallbacks();
    DestroyFileSystem();
  }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GIEnvironment);

std::mutex gLock;
std::vector<std::string> gLogged;
std::string gPrinted;

void RecordLog(const char* message, const char*, LogType)
{
  std::lock_guard<std::mutex> lock(gLock);
  gLogged.emplace_back(message);
}

int RecordConsole(int, const char* format, va_list arguments)
{
  // vsnprintf bounds the write and terminates it, so one print longer than 4095 characters is
  // recorded cut short.
  char buffer[4096];
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  std::lock_guard<std::mutex> lock(gLock);
  gPrinted += buffer;
  return 0;
}

// Callback for nftw, where a non-zero result ends the walk: the first path that can't be removed
// leaves the rest in place.
int RemoveOne(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }
} // namespace

void GITest::SetUp()
{
  ClearRecords();
  SetLogEntryHandler(RecordLog, true);
  SetConsolePrintfHook(RecordConsole);
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/kyvex-gi-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  m_Folder = pattern;
  m_PreviousDirectory = GetFileSystem()->SetCurrentDirectory(m_Folder);
  SetGfxDevice(&device);
}

void GITest::TearDown()
{
  SetGfxDevice(nullptr);
  // The current directory is restored before the folder is deleted. The walk is depth first,
  // because remove fails on a directory that still has entries, and it doesn't follow symbolic
  // links out of the folder.
  GetFileSystem()->SetCurrentDirectory(m_PreviousDirectory);
  ::nftw(m_Folder.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  SetConsolePrintfHook(nullptr);
  SetLogEntryHandler(nullptr);
}

std::vector<std::string> GITest::Logged()
{
  // The copy is made under the lock, so a caller can walk it while other threads go on logging.
  std::lock_guard<std::mutex> lock(gLock);
  return gLogged;
}

std::string GITest::Printed()
{
  std::lock_guard<std::mutex> lock(gLock);
  return gPrinted;
}

void GITest::ClearRecords()
{
  std::lock_guard<std::mutex> lock(gLock);
  gLogged.clear();
  gPrinted.clear();
}

Hash128 HashFromText(const char* hex32)
{
  Hash128 hash;
  // Stops at the terminator or after 16 bytes, and an odd last digit is dropped: "ab1" sets byte 0
  // to 0xab and touches no other. The first digit is tested before the second, which keeps the
  // read inside a short string.
  for (int i = 0; i < 16 && hex32[2 * i] && hex32[2 * i + 1]; ++i)
  {
    char pair[3] = {hex32[2 * i], hex32[2 * i + 1], 0};
    hash.bytes()[i] = uint8_t(std::strtoul(pair, nullptr, 16));
  }
  return hash;
}

kgi::Guid GuidOf(const Hash128& hash)
{
  kgi::Guid guid;
  std::memcpy(&guid, hash.bytes(), 16);
  return guid;
}
