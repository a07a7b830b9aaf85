#pragma once
// Building, splitting and cleaning engine paths. Engine paths use '/' as the
// only separator; every function here is pure text work and never touches the
// file system. Safe on any thread.

#include <string>
#include <string_view>
#include <vector>

// a + '/' + b with exactly one '/' at the seam; an empty side gives the other.
std::string AppendPathComponent(std::string_view a, std::string_view b);
// path + "." + ext; an empty ext leaves the path as it is.
std::string AppendFileExtension(std::string_view path, std::string_view ext);
// The text after the last '.' of the last component, "" when there is none.
std::string GetPathNameExtension(std::string_view path);
// The path without the extension of its last component.
std::string RemoveFileExtension(std::string_view path);
// The text after the last '/', the whole path when it has none.
std::string GetLastPathComponent(std::string_view path);
// The parent folder: "a/b/c" and "a/b/c/" give "a/b", "/a" gives "/", "a" gives "".
std::string RemoveLastPathComponent(std::string_view path);
std::string RemoveLastPathComponentWithSeparators(std::string_view path, std::string_view separators);
// Drops one leading '/' (but not the first of "//").
std::string RemoveLeadingSlash(std::string_view path);
void ConvertBackslashesToSlashes(std::string& text);
// Position after `prefix` (at the start when `anchored`, anywhere otherwise;
// the start when not found), then after any '/' characters.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool anchored);
// Resolves ".", ".." and repeated '/', drops drive letters and UNC/host
// prefixes. With `relative` the result never starts with '/' nor climbs
// above its start.
std::string NormalizePath(std::string_view path, bool relative);
// The pieces between separators, empty pieces left out.
std::vector<std::string> SplitNonEmpty(const char* text, size_t length, char separator);
