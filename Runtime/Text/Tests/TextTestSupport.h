#pragma once
// Shared fixtures of the text tests: the classes registered and the font
// engine started once per process; fonts that the package list installs;
// fonts made from code; a staged device font lookup.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"

// Liberation Sans (regular) and DejaVu families, installed by the package lists.
extern const char* const kLiberationSansPath;
extern const char* const kDejaVuSansPath;

std::vector<char> ReadFileBytes(const std::string& path);

// A font made from code (reset, woken with the "filled by code" mode).
Font* NewStaticFont();
// A dynamic font over the names and optional font file bytes, woken as loaded from a file.
Font* NewDynamicFont(const std::vector<std::string>& names, int size, const std::vector<char>& data = {});
void DestroyFont(Font* font);

// Each test starts from a fresh engine: no device-face table, the real lookup.
class FontEngineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// Every error logged while alive.
class ErrorCapture
{
public:
    ErrorCapture();
    ~ErrorCapture();
    bool Contains(const std::string& text) const;
    std::vector<std::string> texts;
};
