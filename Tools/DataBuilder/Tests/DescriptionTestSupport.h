#pragma once
// Test helper: the bytes of the first file of a description that must parse and build.
#include "Tools/DataBuilder/DataDescription.h"

#include <gtest/gtest.h>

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
