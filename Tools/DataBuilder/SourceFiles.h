#pragma once
// Reading the files a description names (pictures, fonts, shaders, the
// built-in resource file, the description itself) whole. Only a regular
// file reads: a folder given where a file belongs, a missing file or one
// that fails mid-read is a plain false for the caller to report with the
// file's line, never an exception out of the stream library.
#include <string>
#include <vector>

bool ReadSourceFile(const std::string& path, std::vector<char>& bytes);
bool ReadSourceFile(const std::string& path, std::string& text);
