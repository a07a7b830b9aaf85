#pragma once
// File operations by path: each builds one entry and runs one operation.
// Relative paths are resolved against the registry's current directory by
// every function alike, so a path is checked and acted on in one place.
// Failures answer false (or 0); none of these throw.

#include <cstdint>
#include <set>
#include <string>

bool IsDirectoryCreated(const std::string& path);
// False for a directory.
bool IsFileCreated(const std::string& path);
bool IsAbsoluteFilePath(const std::string& path);
std::string ToAbsoluteFilePath(const std::string& path);
bool FileOrDirectoryExists(const std::string& path);
uint64_t GetFileLength(const std::string& path);
bool IsFileLocked(const std::string& path);
bool SetFileFlags(const std::string& path, int mask, int value);
bool DeleteFileOrDirectory(const std::string& path, bool recursive = true);
// True when the path is a directory afterwards; an existing file answers
// false. Prints "CreateDirectory '%s' failed: %s" when creation fails.
bool CreateDirectory(const std::string& path);
// Creates the path and its missing parents; true when it is a directory.
bool CreateDirectoryRecursive(const std::string& path);
// Inserts the paths of the folder's elements; an unreadable folder adds nothing.
bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& out);
// The whole file; false (out untouched) when it cannot be opened, false and
// empty when fewer bytes arrive than its length.
bool ReadStringFromFile(std::string* out, const std::string& path);
// Creates or empties the file and writes the bytes; false unless the bytes
// were written and the file closed cleanly.
bool WriteBytesToFile(const void* data, uint64_t size, const std::string& path);
bool ReadFromFile(const std::string& path, void* buffer, uint64_t position, uint64_t size);

// When the path exists: whether it is a directory; else whether creating it worked.
bool CreateDirectoryIfMissing(const std::string& path);
// When the path exists: whether it is not a directory; else whether creating it worked.
bool CreateFileIfMissing(const std::string& path);
bool DeleteIfExists(const std::string& path, bool recursive);
// Moves `from` onto `to`, replacing a file there; an existing destination
// is restored when the move fails.
bool MoveReplaceFile(const std::string& from, const std::string& to);

std::string GetApplicationContentsPath();
// The application contents path joined with "Data".
std::string GetApplicationDataPath();
