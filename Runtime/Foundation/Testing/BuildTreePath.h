#pragma once
// Test helper: turns a path relative to the build folder into a full path.
// Test targets receive the places of their fixtures (the managed folder, the
// sample description, generated files) relative to the build folder, so that
// no compile command holds a checkout's absolute path and every clone shares
// one compiler cache. The build folder is found from the running executable,
// which lives in <build folder>/bin.
//   std::ifstream stream(BuildTreePath(KYVEX_SAMPLE_DESCRIPTION));
// Linux only (reads /proc/self/exe). Threading: any thread.
#include <filesystem>
#include <string>

inline std::string BuildTreePath(const char* relative)
{
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
    return (executable.parent_path().parent_path() / relative).lexically_normal().string();
}
