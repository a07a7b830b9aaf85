#include "Kits/HostOS/Tests/Support/TempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Folders under the temporary folder whose names start with `prefix`.
int FoldersStartingWith(const std::string& prefix) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
  return count;
}

TEST(TempFolderDeathTest, AFolderMadeInAReexecutedDeathTestChildGoesWithItsParentsFolder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string childPrefix = "hostos-of-" + std::to_string(::getpid()) + "-";
  std::string parentPath;
  {
    hostos_test::TempFolder parent;
    parentPath = parent.path();
    ASSERT_FALSE(parentPath.empty());
    EXPECT_EQ(parentPath.rfind((std::filesystem::temp_directory_path() / "hostos-").string(), 0), 0u);
    EXPECT_DEATH(
        {
          hostos_test::TempFolder child;
          child.write("left.txt", "the child dies before its destructor runs");
          std::abort();
        },
        "");
    // The child ran the test again up to the statement: both its folders, named after this
    // process, outlived it.
    EXPECT_EQ(FoldersStartingWith(childPrefix), 2);
  }
  EXPECT_FALSE(std::filesystem::exists(parentPath));
  EXPECT_EQ(FoldersStartingWith(childPrefix), 0);
}

}  // namespace
