// System facts, the system log, assertions and uncaught exceptions, and the entry function.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "Kits/HostOS/Device/Application.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Core/ClassRegistry.h"
#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Storage/SearchPaths.h"
#include "Kits/HostOS/Core/SystemInfo.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Kits/HostOS/Network/Url.h"
#include "Kits/HostOS/Storage/UserDefaults.h"

namespace hostos {
namespace {

TEST(SystemInfoTest, ModelComesFromTheProfileElseTheKernel) {
  // No device is booted at this point, so the model falls back to the architecture name. A device
  // left running by an earlier test would break this.
  EXPECT_EQ(machineModel(), architectureName());
  hostos_test::TempFolder home;
  DeviceProfile profile;
  profile.model = "iPhone7,2";
  std::string error;
  ASSERT_TRUE(Device::boot(profile, home.path(), error));
  EXPECT_EQ(machineModel(), "iPhone7,2");
  Device::shutdown();
  EXPECT_GE(processorCount(), 1);
  EXPECT_GT(physicalMemoryBytes(), 0u);
  // The two readings are taken in order of declaration. Equal values pass, as the clock may not
  // have moved between them.
  const uint64_t a = absoluteTime(), b = absoluteTime();
  EXPECT_LE(a, b);
  // A ratio of one means that tick counts need no scaling.
  EXPECT_EQ(timebase().numer, timebase().denom);
}

TEST(SystemInfoTest, BackupMarkIsSetAndCleared) {
  hostos_test::TempFolder folder;
  folder.write("save.dat", "x");
  std::string error;
  // The first call also finds out whether the file system can store the mark. Where it cannot, the
  // test is skipped and not failed.
  if (!setExcludedFromBackup(folder.file("save.dat"), true, error))
    GTEST_SKIP() << "the temporary file system keeps no user attributes: " << error;
  EXPECT_TRUE(isExcludedFromBackup(folder.file("save.dat")));
  EXPECT_TRUE(setExcludedFromBackup(folder.file("save.dat"), false, error));
  EXPECT_FALSE(isExcludedFromBackup(folder.file("save.dat")));
  EXPECT_TRUE(setExcludedFromBackup(folder.file("save.dat"), false, error)) << "clearing twice is fine";
  EXPECT_FALSE(setExcludedFromBackup(folder.file("missing"), true, error));
  EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST(SystemLogTest, LinesGoToTheInstalledSink) {
  std::vector<std::string> lines;
  setSystemLogSink([&](const std::string& line) { lines.push_back(line); });
  systemLog("-> registered mono modules %p\n", static_cast<void*>(nullptr));
  systemLog("%s %d", "value", 7);
  // The sink holds a reference to the local `lines`, so it has to be removed before the test
  // returns.
  setSystemLogSink(nullptr);
  // The first line is checked only for its arrival, since the text `%p` gives for a null pointer
  // differs between platforms.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "value 7");
}

// Writes to standard error because that is the stream a death test matches its pattern against.
void reportToStderr(const char* name, const char* reason, const char* stack) {
  std::fprintf(stderr, "Uncaught exception: %s: %s\n%s", name, reason, stack);
}

TEST(SystemLogDeathTest, AssertionFailuresAndUncaughtExceptionsEndTheProcessWithTheirText) {
  // The threadsafe style starts the test program afresh for the child. A bare fork would copy only
  // the calling thread and could leave locks held by the others.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // other tests leave threads (GL drivers) running
  EXPECT_DEATH(assertionFailure("You MUST subclass KyvexWWWConnectionDelegate"),
               "You MUST subclass KyvexWWWConnectionDelegate");
  EXPECT_DEATH(
      {
        setUncaughtExceptionHandler(reportToStderr);
        std::thread([] { throw std::runtime_error("bad state"); }).join();  // nothing catches it there
      },
      "Uncaught exception: std::runtime_error: bad state");
}

TEST(SystemLogTest, InstallingAHandlerReturnsThePreviousOne) {
  const UncaughtExceptionHandler before = setUncaughtExceptionHandler(reportToStderr);
  // Puts the earlier handler back and, by its return value, shows that ours had been installed.
  EXPECT_EQ(setUncaughtExceptionHandler(before), reportToStderr);
  EXPECT_EQ(uncaughtExceptionHandler(), before);
}

// Terminates the application as soon as it is active.
struct QuickDelegate : ApplicationDelegate {
  // Static, because `ApplicationMain` creates the delegate from its class name and the test never
  // holds the instance. The contents outlast a run, hence the `clear` before launching.
  static inline std::vector<std::string> trace;
  static inline std::string openedUrl;
  void didBecomeActive(Application& app) override {
    trace.push_back("active");
    // Posted and not called directly, so that the application ends in a later turn of the loop,
    // after this callback has returned.
    RunLoop::main().post([&app] { app.terminate(); });
  }
  void willTerminate(Application&) override { trace.push_back("terminate"); }
  bool openURL(Application&, const Url& url, const std::optional<std::string>& source, const std::any&) override {
    openedUrl = url.absoluteString() + " from " + source.value_or("nobody");
    return true;
  }
};
// The constructor of this global registers the class under the name that is passed to
// `ApplicationMain`.
RegisterClass<QuickDelegate, ApplicationDelegate> registerQuickDelegate("QuickDelegate");

TEST(ApplicationMainTest, RunsTheNamedDelegateClassUntilItTerminates) {
  hostos_test::TempFolder root;
  root.write("App/Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>com.kyvex.quick</string></dict></plist>");
  // `argv` points into these strings, so they must outlive each call that uses it.
  const std::string home = "--home=" + root.file("home"), bundle = "--bundle=" + root.file("App");
  const char* argv[] = {"player", home.c_str(), bundle.c_str(), "--model=iPad4,4"};
  QuickDelegate::trace.clear();
  EXPECT_EQ(ApplicationMain(4, argv, "QuickDelegate"), 0);
  EXPECT_EQ(QuickDelegate::trace, (std::vector<std::string>{"active", "terminate"}));
  // The device and the main bundle remain after the application has ended, which is why both are
  // cleared by hand further down.
  EXPECT_EQ(Device::current().model(), "iPad4,4");
  EXPECT_EQ(Bundle::mainBundle()->bundleIdentifier(), "com.kyvex.quick");

  // The standard defaults live under the home folder, named after the bundle.
  UserDefaults::resetStandard();
  // After the reset, the store is made anew from the home and bundle of this run. One kept from
  // earlier would still have its old path.
  UserDefaults::standard().setInteger("StatsDone", 1, 'i');
  ASSERT_TRUE(UserDefaults::standard().synchronize());
  EXPECT_EQ(UserDefaults::standard().path(), root.file("home") + "/Library/Preferences/com.kyvex.quick");
  // Drops the store again, so that later tests do not get one whose folder goes away with `root`.
  UserDefaults::resetStandard();
  Device::shutdown();
  Bundle::setMainBundle(nullptr);

  EXPECT_EQ(ApplicationMain(4, argv, "NoSuchDelegate"), 1);
  // The delegate name is valid here, so the unreadable screen setting alone accounts for the 1.
  const char* badProfile[] = {"player", home.c_str(), "--screen=oops"};
  EXPECT_EQ(ApplicationMain(3, badProfile, "QuickDelegate"), 1);
  Device::shutdown();
}

TEST(ApplicationUrlTest, OpenUrlHandsTheUrlAndSourceToTheDelegate) {
  Application app(std::make_shared<QuickDelegate>());
  // The missing source reaches the delegate as an empty optional, which it records as "nobody".
  EXPECT_TRUE(app.openURL(*Url::parse("kyvex://open?x=1"), std::nullopt, {}));
  EXPECT_EQ(QuickDelegate::openedUrl, "kyvex://open?x=1 from nobody");
  // With no delegate there is nobody to take the URL, so the answer is false.
  Application plain(nullptr);
  EXPECT_FALSE(plain.openURL(*Url::parse("kyvex://open"), "com.other", {}));
}

}  // namespace
}  // namespace hostos
