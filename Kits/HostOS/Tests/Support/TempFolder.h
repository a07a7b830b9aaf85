#pragma once
// A fresh folder under the system's temporary folder, removed afterwards.
//
// A death test run in the "threadsafe" style re-executes the test binary, which builds the
// test's folders again and then dies without running destructors. Such a child names its
// folders after its parent's process ID, and the parent's folders remove them when they go,
// so no run leaves folders behind.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace hostos_test {

class TempFolder {
 public:
  TempFolder() {
    const std::string prefix = inDeathTestChild() ? childPrefix(::getppid()) : std::string("hostos-");
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (const char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    if (!inDeathTestChild()) removeChildrensFolders();
  }
  // Empty when no folder could be made.
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& contents) const {
    std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
    std::ofstream(file(name), std::ios::binary) << contents;
  }

 private:
  static std::string childPrefix(pid_t parent) { return "hostos-of-" + std::to_string(parent) + "-"; }

  // True in a process the test framework started to run one death test's statement.
  static bool inDeathTestChild() {
    static const bool child = [] {
      std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
      const std::string arguments((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
      return arguments.find("--gtest_internal_run_death_test") != std::string::npos;
    }();
    return child;
  }

  static void removeChildrensFolders() {
    const std::string prefix = childPrefix(::getpid());
    std::error_code error;
    std::filesystem::directory_iterator entries(std::filesystem::temp_directory_path(), error);
    if (error) return;
    for (const auto& entry : entries) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove_all(entry.path(), error);
    }
  }

  std::string path_;
};

}  // namespace hostos_test
