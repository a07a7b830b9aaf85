#include "Kits/WebView/Tests/Support/TestSite.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "Kits/WebView/HtmlEngine.h"

extern char** environ;

// The HTML engine and the GLib objects under it keep process-wide state (the
// engine's context and caches, registered types) until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libWPEWebKit-1.1\nleak:libWPEBackend-fdo-1.0\nleak:libwpe-1.0\nleak:libwayland-server\n"
         "leak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\n";
}

namespace webview_test {
namespace {

// A test process ends the HTML engine once every test has run, as the
// player's end does, so that no page's work runs while exit destroys statics.
class EngineEnd : public testing::Environment {
  void TearDown() override { webview::StopEngine(); }
};
const testing::Environment* const kEngineEnd = testing::AddGlobalTestEnvironment(new EngineEnd);

// The script's place: given relative to the build folder (so that no compile
// command holds the checkout's path), which holds this executable in bin/.
std::string ScriptPath() {
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
  return (executable.parent_path().parent_path() / KYVEX_WEBVIEW_TEST_SITE).lexically_normal().string();
}

}  // namespace

TestSite& TestSite::shared() {
  static TestSite site;
  return site;
}

TestSite::TestSite() {
  char folder[] = "/tmp/kyvex-webview-site-XXXXXX";
  if (!mkdtemp(folder))
    throw std::runtime_error("test site: no folder");
  folder_ = folder;
  const std::string script = ScriptPath();
  const char* argv[] = {"python3", script.c_str(), "--folder", folder, "--limit", "600", nullptr};
  if (posix_spawnp(&server_, "python3", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    throw std::runtime_error("test site: python3 did not start");
  // The site writes its port once it listens (30 s at most, for a loaded machine).
  const std::string portFile = folder_ + "/port";
  for (int i = 0; i < 300 && !std::filesystem::exists(portFile); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::ifstream(portFile) >> port_;
  if (port_ == 0)
    throw std::runtime_error("test site: " + script + " did not start");
}

TestSite::~TestSite() {
  kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string TestSite::url(const std::string& page) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + page;
}

std::string UnreachableUrl() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/page.html";
}

}  // namespace webview_test
