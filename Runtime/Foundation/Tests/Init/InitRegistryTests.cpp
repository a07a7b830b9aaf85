#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "Runtime/Foundation/Init/CallbackArray.h"
#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"

namespace
{
std::string gTrace;

void Init(void* name)
{
  gTrace += "+" + std::string(static_cast<const char*>(name));
}
void Cleanup(void* name)
{
  gTrace += "-" + std::string(static_cast<const char*>(name));
}

// An initialiser that registers another entry while the pass runs.
InitCleanupRegistry* gRegistryUnderTest = nullptr;
void InitAndRegisterLate(void* name)
{
  Init(name);
  gRegistryUnderTest->Register(&Init, &Cleanup, -5, const_cast<char*>("late"));
}

std::unique_ptr<InitCleanupRegistry> MakeRegistry()
{
  gTrace.clear();
  return std::unique_ptr<InitCleanupRegistry>(new InitCleanupRegistry{});
}
} // namespace

TEST(InitRegistry, RunsByOrderAndCleansUpInReverse)
{
  auto registry = MakeRegistry();
  registry->Register(&Init, &Cleanup, 2, const_cast<char*>("two"));
  registry->Register(&Init, &Cleanup, 0, const_cast<char*>("zero"));
  registry->Register(&Init, &Cleanup, -1, const_cast<char*>("minus"));
  registry->RunInitializers();
  EXPECT_EQ(gTrace, "+minus+zero+two");
  gTrace.clear();
  registry->RunCleanups();
  EXPECT_EQ(gTrace, "-two-zero-minus");
}

TEST(InitRegistry, NullInitialiserStillCleansUpAndNothingRunsTwice)
{
  auto registry = MakeRegistry();
  registry->Register(nullptr, &Cleanup, 0, const_cast<char*>("cleanup-only"));
  registry->Register(&Init, nullptr, 1, const_cast<char*>("init-only"));
  registry->RunInitializers();
  registry->RunInitializers();
  EXPECT_EQ(gTrace, "+init-only");
  registry->RunCleanups();
  EXPECT_EQ(gTrace, "+init-only-cleanup-only");
}

TEST(InitRegistry, EntriesRegisteredDuringThePassRunInIt)
{
  auto registry = MakeRegistry();
  gRegistryUnderTest = registry.get();
  registry->Register(&InitAndRegisterLate, nullptr, 0, const_cast<char*>("first"));
  registry->RunInitializers();
  EXPECT_EQ(gTrace, "+first+late");
  EXPECT_EQ(registry->GetCount(), 2);
}

TEST(InitRegistryDeathTest, TheEntryPastTheLimitStopsTheProcess)
{
  auto registry = MakeRegistry();
  for (int i = 0; i < kMaxInitCleanupEntries; ++i)
    registry->Register(&Init, nullptr, 0, nullptr);
  EXPECT_EQ(registry->GetCount(), 350);
  EXPECT_DEATH(registry->Register(&Init, nullptr, 0, nullptr), "Too many initialisers");
}

namespace
{
void First()
{
  gTrace += "1";
}
void Second()
{
  gTrace += "2";
}
void Third()
{
  gTrace += "3";
}
void Absent()
{
}
void WithArgs(int a, const char* b, float c)
{
  gTrace += std::to_string(a) + b + std::to_string(static_cast<int>(c));
}
} // namespace

TEST(CallbackArray, RegisterUnregisterInvoke)
{
  gTrace.clear();
  CallbackArray callbacks;
  callbacks.Register(&First);
  callbacks.Register(&Second);
  callbacks.Register(&Third);
  callbacks.Unregister(&Second);
  EXPECT_EQ(callbacks.GetCount(), 2u);
  callbacks.Unregister(&Absent);
  EXPECT_EQ(callbacks.GetCount(), 2u);
  callbacks.Invoke();
  EXPECT_EQ(gTrace, "13");
  EXPECT_EQ(callbacks[0], &First);
  EXPECT_EQ(callbacks[1], &Third);

  gTrace.clear();
  CallbackArrayWithArgs<int, const char*, float> withArgs;
  withArgs.Register(&WithArgs);
  withArgs.Invoke(4, "x", 2.0f);
  EXPECT_EQ(gTrace, "4x2");
}

TEST(CallbackArray, The33rdRegistrationIsRefused)
{
  CallbackArray callbacks;
  for (int i = 0; i < 32; ++i)
    callbacks.Register(&First);
  ConsoleCapture capture;
  callbacks.Register(&Second);
  EXPECT_EQ(callbacks.GetCount(), 32u);
  EXPECT_EQ(capture.Text().rfind("Callback registration failed. Increase kMaxCallback.", 0), 0u);
  for (uint32_t i = 0; i < callbacks.GetCount(); ++i)
    EXPECT_EQ(callbacks[i], &First);
}

TEST(InitRegistry, AnInstanceMadeWithoutValueInitialisationStartsEmpty)
{
  // Storage full of stale bytes, and a default-initialised (not value-
  // initialised) registry over it: its count must still start at 0.
  alignas(InitCleanupRegistry) unsigned char storage[sizeof(InitCleanupRegistry)];
  std::memset(storage, 0xAB, sizeof storage);
  InitCleanupRegistry* registry = new (storage) InitCleanupRegistry;
  EXPECT_EQ(registry->GetCount(), 0);
  gTrace.clear();
  registry->Register(&Init, &Cleanup, 0, const_cast<char*>("only"));
  registry->RunInitializers();
  EXPECT_EQ(gTrace, "+only");
  registry->~InitCleanupRegistry();
}
