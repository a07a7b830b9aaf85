#pragma once
// Shared by the start-up tests: a temporary data folder written by the data
// builder from a text description, and a runner that starts the engine in a
// child process, so every test begins with an engine that was never started
// and the other tests of this executable keep theirs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

// The six managers start-up preloads, as "mainData" stores them; `extra`
// lines (more objects) are added to the same file. `fileOptions` follow the
// file's name (" big-endian"); `startupMethods` are the field lines of the
// start-up method lists (struct declarations go in a line before "file").
std::string MainDataDescription(const std::string& extra = "", bool withQualitySettings = true,
                                const std::string& fileOptions = "", const std::string& startupMethods = "");

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the described files into the data folder.
    void WriteData(const std::string& description);
    const std::string& DataFolder() const { return m_DataFolder; }
    const std::string& ContentsFolder() const { return m_ContentsFolder; }

    // Runs `body` in a child process on a fresh engine; the test fails when
    // the body does (its messages appear in the test's output).
    void RunWithFreshEngine(const std::function<void()>& body);

private:
    std::string m_ContentsFolder;  // stands for the application bundle
    std::string m_DataFolder;      // <contents>/Data
};
