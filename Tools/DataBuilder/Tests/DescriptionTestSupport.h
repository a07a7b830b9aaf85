#pragma once
// Test helper: the bytes of the first file of a description that must parse and build.
#include "Tools/DataBuilder/DataDescription.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

inline std::vector<UInt8> BuildDescribed(const std::string& text)
{
    DataDescription description;
    std::string error;
    EXPECT_TRUE(ParseDataDescription(text, description, error)) << error;
    std::vector<UInt8> bytes;
    if (!description.files.empty())
    {
        EXPECT_TRUE(BuildDescribedFile(description.files[0], bytes, error)) << error;
    }
    return bytes;
}

// A fresh folder for the files a description names, under the temporary
// folder and named after its kind and the process, so that a test run from
// any working folder (or in two build trees at once) writes nothing beside
// the sources. It goes, with everything in it, when the helper does.
struct DescriptionTestFolder
{
    explicit DescriptionTestFolder(const std::string& kind)
        : path(std::filesystem::path(::testing::TempDir()) / ("kyvex-" + kind + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~DescriptionTestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    DescriptionTestFolder(const DescriptionTestFolder&) = delete;
    DescriptionTestFolder& operator=(const DescriptionTestFolder&) = delete;

    std::filesystem::path path;
};
