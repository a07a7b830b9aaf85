/*
 * Checks functions that join, split and normalize path text without touching a disk or needing the
 * file system fixture. Most tests walk a table of inputs and expected results and print the input
 * on failure, so a new case is one more row.
 */
#include <gtest/gtest.h>

#include "Runtime/Files/Paths/PathNameUtility.h"

namespace
{
    struct TwoArgumentCase
    {
        const char* a;
        const char* b;
        const char* expected;
    };

    TEST(PathNameUtility, AppendPathComponentPutsOneSlashAtTheSeam)
    {
        // An empty side adds no slash, and slashes on both sides of the seam merge into one.
        const TwoArgumentCase cases[] = {
            {"a/", "/b", "a/b"}, {"", "b", "b"}, {"a", "", "a"}, {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"},
        };
        for (const TwoArgumentCase& c : cases)
            EXPECT_EQ(AppendPathComponent(c.a, c.b), c.expected) << c.a << " + " << c.b;
    }

    TEST(PathNameUtility, ExtensionsAreTakenFromTheLastComponentOnly)
    {
        // The dot belongs to a folder name, so the path has no extension and stays whole.
        EXPECT_EQ(RemoveFileExtension("dir.x/file"), "dir.x/file");
        EXPECT_EQ(RemoveFileExtension("dir/file.txt"), "dir/file");
        EXPECT_EQ(GetPathNameExtension("a/b.tar.gz"), "gz");
        // A leading dot counts too: the whole rest of the name is the extension.
        EXPECT_EQ(GetPathNameExtension(".cfg"), "cfg");
        EXPECT_EQ(GetPathNameExtension("dir.x/file"), "");
        EXPECT_EQ(AppendFileExtension("a/b", "bak"), "a/b.bak");
        EXPECT_EQ(AppendFileExtension("a/b", ""), "a/b");
    }

    TEST(PathNameUtility, RemoveLastPathComponentGivesTheParent)
    {
        // The parent of /a keeps the root slash, while the root itself has an empty parent. A
        // double slash goes as one separator.
        const std::pair<const char*, const char*> cases[] = {
            {"a/b/c", "a/b"}, {"a/b/c/", "a/b"}, {"/a", "/"}, {"a", ""}, {"/", ""}, {"", ""}, {"a//b", "a"},
        };
        for (const auto& [path, parent] : cases)
            EXPECT_EQ(RemoveLastPathComponent(path), parent) << path;
        EXPECT_EQ(GetLastPathComponent("a/b/c"), "c");
        EXPECT_EQ(GetLastPathComponent("c"), "c");
    }

    TEST(PathNameUtility, LeadingSlashAndPrefixes)
    {
        EXPECT_EQ(RemoveLeadingSlash("/a"), "a");
        // Two leading slashes are left alone; only a single one is removed.
        EXPECT_EQ(RemoveLeadingSlash("//a"), "//a");
        const char* path = "archive://CAB-1/file";
        EXPECT_STREQ(SkipPathPrefix(path, "archive:", 8, true), "CAB-1/file");
        // With the last argument false, the text is found inside the path and not just at its
        // start. Slashes after the match are skipped, and without a match the path comes back
        // unchanged.
        EXPECT_STREQ(SkipPathPrefix(path, "CAB-1", 5, false), "file");
        EXPECT_STREQ(SkipPathPrefix(path, "nothing", 7, true), path);
    }

    TEST(PathNameUtility, NormalizePathResolvesDotsAndPrefixes)
    {
        struct Case
        {
            const char* path;
            bool relative;
            const char* expected;
        };
        // Drive letters and the server and share names are removed. The relative flag also drops a
        // leading slash and any parent step above the start: in a/../../b the first step cancels
        // a, the second has nothing left to cancel, and b remains.
        const Case cases[] = {
            {"a/./b/../c", false, "a/c"},
            {"/x//y/", false, "/x/y/"},
            {"/../a", true, "a"},
            {"/", false, ""},
            {"C:\\data\\x", true, "data/x"},
            {"//?/C:/foo/bar", false, "/foo/bar"},
            {"//?/UNC/server/share/dir", false, "/dir"},
            {"//server/share/dir", false, "/dir"},
            {"../../a", false, "../../a"},
            {"a/../../b", true, "b"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(NormalizePath(c.path, c.relative), c.expected) << c.path << (c.relative ? " (relative)" : "");
    }

    TEST(PathNameUtility, SplitNonEmptyDropsEmptyPieces)
    {
        const char text[] = "/a//b/";
        // sizeof counts the terminating zero, hence the minus one.
        EXPECT_EQ(SplitNonEmpty(text, sizeof text - 1, '/'), (std::vector<std::string>{"a", "b"}));
    }
}
