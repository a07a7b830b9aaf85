#pragma once
// Small text helpers shared by the kit's readers. No state.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostos {

std::string_view trim(std::string_view text);
std::vector<std::string_view> split(std::string_view text, char separator);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string toLower(std::string_view text);
// Whole-text numbers; nullopt on any stray character, empty text or overflow.
std::optional<long long> parseInteger(std::string_view text);
std::optional<double> parseReal(std::string_view text);
// ISO 8859-1 text to UTF-8, and back (nullopt when a character has no Latin-1 form
// or the UTF-8 is malformed).
std::string latin1ToUtf8(std::string_view latin1);
std::optional<std::string> utf8ToLatin1(std::string_view utf8);
// Reads a whole file; false when it cannot be opened or read.
bool readFile(const std::string& path, std::string& contents);
// Replaces `path` with `contents` so that a crash at any moment leaves either
// the old file or the new one: a temporary beside it, flushed to disk, then renamed.
// Temporaries of `path` left by writers that were killed are removed first;
// those of writers still at work are left alone.
bool writeFileAtomically(const std::string& path, const std::string& contents, std::string& error);
// Creates a folder and its parents; true when it exists afterwards. On
// false, reason (when given) says why ("Not a directory", ...).
bool makeFolders(const std::string& path, std::string* reason = nullptr);

}  // namespace hostos
