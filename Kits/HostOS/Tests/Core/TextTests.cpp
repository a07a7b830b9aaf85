/*
 * Checks the text helpers: conversion between Latin-1 and UTF-8, parsing of whole-text numbers,
 * and atomic file writing. Conversions and parsers answer an empty optional for input they cannot
 * take, so no error value can be mistaken for a result. The write test prepares leftover
 * temporaries in its own folder and uses a file lock to tell a live writer from a dead one.
 */
#include "Kits/HostOS/Core/Text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "Kits/HostOS/Tests/Support/TempFolder.h"

namespace hostos {
namespace {

TEST(TextTest, Latin1RoundTripsThroughUtf8) {
  const std::string latin1 = "caf\xe9 \xff\x41";
  const std::string utf8 = latin1ToUtf8(latin1);
  // Byte E9 becomes C3 A9 and FF becomes C3 BF. The literal is split before the A, which would
  // otherwise be read as another digit of the hex escape.
  EXPECT_EQ(utf8, "caf\xc3\xa9 \xc3\xbf" "A");
  EXPECT_EQ(utf8ToLatin1(utf8), latin1);
  EXPECT_FALSE(utf8ToLatin1("\xe2\x82\xac"));  // the euro sign has no Latin-1 form
  EXPECT_FALSE(utf8ToLatin1("\xc3"));          // cut short
  EXPECT_FALSE(utf8ToLatin1("\xc3\x41"));      // not a continuation byte
}

TEST(TextTest, WholeTextNumbers) {
  EXPECT_EQ(parseInteger(" 42 "), 42);
  EXPECT_EQ(parseInteger("+7"), 7);
  EXPECT_FALSE(parseInteger("4 2"));
  EXPECT_FALSE(parseInteger(""));
  // Twenty nines exceed the 64-bit range, and overflow counts as a failure instead of giving the
  // nearest limit.
  EXPECT_FALSE(parseInteger("99999999999999999999"));
  EXPECT_EQ(parseReal("0.25"), 0.25);
  EXPECT_FALSE(parseReal("nan"));
  EXPECT_FALSE(parseReal("1.5x"));
}

TEST(TextTest, AtomicWriteRemovesTheTemporariesOfKilledWritersOnly) {
  hostos_test::TempFolder folder;
  // A killed writer leaves its temporary unlocked; a live one holds its lock.
  folder.write("prefs.tmp-Ab12Cd", "half a write");
  folder.write("prefs.tmp-Live00", "being written");
  // The lock belongs to this open descriptor, so it conflicts even with another open in the same
  // process. The descriptor stays open until the folder has been checked, since closing it would
  // release the lock.
  const int live = ::open(folder.file("prefs.tmp-Live00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);
  // Not temporaries of this file.
  folder.write("prefs.tmp-99999", "");
  folder.write("other.tmp-Ab12Cd", "");

  std::string error, contents;
  ASSERT_TRUE(writeFileAtomically(folder.file("prefs"), "new", error)) << error;
  ASSERT_TRUE(readFile(folder.file("prefs"), contents));
  EXPECT_EQ(contents, "new");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) left.push_back(entry.path().filename());
  // Directory order is unspecified, so the names are sorted before comparing. The list also shows
  // that the write left no temporary of its own.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"other.tmp-Ab12Cd", "prefs", "prefs.tmp-99999", "prefs.tmp-Live00"}));
  ::close(live);
}

}  // namespace
}  // namespace hostos
