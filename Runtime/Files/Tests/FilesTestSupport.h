#pragma once
// Shared by the file tests: a fresh registry and a temporary folder per
// test, and a record of what was logged and printed meanwhile.

#include <gtest/gtest.h>

#include <string>
#include <vector>

class FilesTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A path inside the test's temporary folder.
    std::string Temp(const std::string& name) const { return m_Folder + "/" + name; }
    const std::string& TempFolder() const { return m_Folder; }

    static void WriteText(const std::string& path, const std::string& text);
    static std::string ReadText(const std::string& path);

    // Messages logged and console lines printed since SetUp.
    static std::vector<std::string> Logged();
    static std::vector<std::string> Printed();
    static bool LoggedContains(const std::string& text);

private:
    std::string m_Folder;
};
