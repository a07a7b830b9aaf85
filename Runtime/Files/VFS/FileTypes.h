#pragma once
// The small value types every file operation shares: error codes, open
// modes, seek origins, listing filters and the elements of a listing.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Types/DateTime.h"

// Longest path an entry holds, terminator included. Longer paths are refused
// rather than cut, so that an operation never lands on a different file.
constexpr int kMaxPathLength = 1040;

// The error left in an entry by its last failed operation.
enum FileError : int32_t
{
    kFileErrorNone = 0,
    kFileErrorNotFound = 1,        // ENOENT
    kFileErrorAccessDenied = 9,    // EPERM, EACCES
    kFileErrorDifferentDevice = 10,// EXDEV, or entries served by different handlers
    kFileErrorOther = 14,          // anything else, and over-long paths
};

enum FileOpenMode : int32_t
{
    kFileModeRead = 0,
    kFileModeWrite = 1,     // create or truncate
    kFileModeReadWrite = 2, // create when missing
    kFileModeAppend = 3,    // create when missing, position at the end
};

// Seek origins; 0 counts as from the beginning.
enum FileOrigin : int32_t
{
    kFileOriginBegin = 1,
    kFileOriginCurrent = 2,
    kFileOriginEnd = 3,
};

// Filter bits of Enumerate; 0 keeps everything.
enum FileListFilter : int32_t
{
    kListDropHiddenFiles = 2,
    kListDropHiddenDirectories = 4,
    kListDropVisibleFiles = 8,
    kListDropVisibleDirectories = 16,
    kListDropDotNames = 32,
};

// File flags of SetFlags. Only the device's local handler acts on them: 1
// (temporary) and 8 (cache) exclude the path from backups.
enum FileFlags : int32_t
{
    kFileFlagTemporary = 1,
    kFileFlagDontIndex = 2,
    kFileFlagCache = 8,
};

struct FileEntryInfo
{
    char path[kMaxPathLength];   // NUL-terminated
    DateTime lastModified;
    bool isDirectory;
    bool isSymLink;
    bool isHidden;
};

using FileEntryInfoList = dynamic_array<FileEntryInfo>;

// Whether the listing filter drops an element.
bool IsFilteredOut(const FileEntryInfo& info, int flags);
