#pragma once
// Test helper: the bytes of the first file of a description that must parse and build.
#include "Runtime/Image/ImagePNG.h"
#include "Runtime/Image/TextureFormat.h"
#include "Tools/DataBuilder/DataDescription.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// A 2 x 2 PNG at `path`: top row red and green, bottom row blue and white.
inline void WriteTwoByTwoPicture(const std::filesystem::path& path)
{
    // Rows from the bottom up, as images store them.
    uint8_t pixels[] = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    std::vector<uint8_t> png;
    EncodeImageToPNG(ImageRef(2, 2, 8, kTexFormatRGBA32, pixels), png);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
}
