/*
 * Holds what the file streams share: the error text, the entry list, name clean-up and the making
 * of a folder in the in-memory file system. PrepareMemoryArchiveFolder mounts that file system,
 * then lets MakeMemoryArchiveFolder pick a name from the first entry, so the entry list must be
 * filled by then; without entries the name is a numbered one.
 */
#include "Runtime/Archives/FileStream.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Archives/ArchiveDirectoryReader.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"

namespace
{
    bool TryMemoryFolder(const std::string& path)
    {
        // An existing folder is refused, so a stream does not write among files that are already
        // there.
        return !FileOrDirectoryExists(path) && CreateDirectory(path);
    }
}

void FileStream::SetError(const std::string& text)
{
    if (errorText.empty())
        errorText = text;
}

void FileStream::AddEntry(const std::string& name, uint64_t start, uint64_t end)
{
    FileStreamEntry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    entries.push_back(std::move(entry));
}

std::string FormatArchiveText(const char* format, ...)
{
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    // Text beyond 1023 characters is cut; the buffer still ends with a zero.
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

std::string NormalizeArchiveEntryName(const std::string& name)
{
    std::string text = name;
    // Backslashes are turned first so that they count as separators: a\.\b becomes a/b.
    ConvertBackslashesToSlashes(text);
    return NormalizePath(text, true);
}

ArchiveDirectoryResult ParseArchiveDirectory(FileStream& stream, const uint8_t* bytes, size_t length,
                                             uint64_t payloadSize)
{
    // The reader is new on each call, so the bytes must begin at the payload's start.
    ArchiveDirectoryReader reader;
    return reader.Read(stream, bytes, length, payloadSize);
}

std::string MakeMemoryArchiveFolder(const FileStream& stream, const std::string& prefix)
{
    if (!stream.entries.empty())
    {
        const std::string component = GetLastPathComponent(stream.entries.front().name);
        for (const char* marker : {"CAB-", "BuildPlayer-", "CustomAssetBundle-"})
        {
            if (component.find(marker) == std::string::npos)
                continue;
            // The prefix is joined as it stands, so it must end with a separator: mem:/ and CAB-1
            // give mem:/CAB-1.
            const std::string candidate = prefix + component;
            if (TryMemoryFolder(candidate))
                return candidate;
            // Another marker would only give the same candidate, so the numbered names come next.
            break;
        }
    }
    const std::string base = AppendPathComponent(prefix, "KyvexWebStream-");
    for (int number = 1; number <= 9999; ++number)
    {
        const std::string candidate = base + std::to_string(number);
        if (TryMemoryFolder(candidate))
            return candidate;
    }
    return std::string();
}

bool PrepareMemoryArchiveFolder(FileStream& stream, std::string& folder)
{
    GetFileSystem()->MountMemoryFileSystem();
    folder = MakeMemoryArchiveFolder(stream, "mem:/");
    if (folder.empty())
    {
        stream.SetError("Couldn't create cache directory!");
        return false;
    }
    return true;
}
