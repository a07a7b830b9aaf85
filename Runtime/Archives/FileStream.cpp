#include "Runtime/Archives/FileStream.h"

#include <cstdarg>
#include <cstdio>
#include <set>

#include "Runtime/Archives/ArchiveHeader.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"

namespace
{
    const char kCantReadDirectory[] = "Invalid Kyvex Web File (Can't read Directory).";

    // Smallest directory entry: an empty name's zero byte, offset and size.
    constexpr uint64_t kMinimumEntryBytes = 9;

    bool IsReservedName(const std::string& name)
    {
        return name.empty() || name.compare(0, 2, "..") == 0 || name == "__info" || name == "__lock";
    }

    bool TryMemoryFolder(const std::string& path)
    {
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
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

std::string NormalizeArchiveEntryName(const std::string& name)
{
    std::string text = name;
    ConvertBackslashesToSlashes(text);
    return NormalizePath(text, true);
}

ArchiveDirectoryResult ParseArchiveDirectory(FileStream& stream, const uint8_t* bytes, size_t length,
                                             uint64_t payloadSize)
{
    std::lock_guard lock(stream.entriesMutex);
    stream.entries.clear();
    BigEndianReader reader(bytes, bytes + length);
    uint32_t count = 0;
    if (!reader.ReadU32(count))
    {
        stream.SetError(kCantReadDirectory);
        return kArchiveDirectoryIncomplete;
    }
    if (4 + count * kMinimumEntryBytes > payloadSize)
    {
        stream.SetError(FormatArchiveText("Invalid Kyvex Web File (Directory of %u entries exceeds the payload).", count));
        return kArchiveDirectoryInvalid;
    }
    std::vector<FileStreamEntry> entries;
    for (uint32_t i = 0; i < count; ++i)
    {
        FileStreamEntry entry;
        uint32_t offset = 0, size = 0;
        if (!reader.ReadText(entry.name) || !reader.ReadU32(offset) || !reader.ReadU32(size))
        {
            stream.SetError(kCantReadDirectory);
            return kArchiveDirectoryIncomplete;
        }
        const std::string original = entry.name;
        entry.name = NormalizeArchiveEntryName(entry.name);
        entry.start = offset;
        entry.end = uint64_t(offset) + size;
        if (IsReservedName(entry.name))
        {
            stream.SetError(FormatArchiveText("Invalid Kyvex Web File (Bad entry name '%s').", original.c_str()));
            return kArchiveDirectoryInvalid;
        }
        entries.push_back(std::move(entry));
    }
    // Files are written as their bytes pass by, so each must start after
    // the directory and after the file before it, and end within the payload.
    const uint64_t directoryEnd = static_cast<uint64_t>(reader.Position() - bytes);
    uint64_t previousEnd = directoryEnd;
    std::set<std::string> names;
    for (const FileStreamEntry& entry : entries)
    {
        if (!names.insert(entry.name).second)
        {
            stream.SetError(FormatArchiveText("Invalid Kyvex Web File (Entry '%s' appears twice).", entry.name.c_str()));
            return kArchiveDirectoryInvalid;
        }
        if (entry.start < previousEnd || entry.end > payloadSize)
        {
            stream.SetError(FormatArchiveText("Invalid Kyvex Web File (Entry '%s' lies outside its place in the payload).",
                                              entry.name.c_str()));
            return kArchiveDirectoryInvalid;
        }
        previousEnd = entry.end;
    }
    for (const FileStreamEntry& entry : entries)
        stream.AddEntry(entry.name, entry.start, entry.end);
    return kArchiveDirectoryRead;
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
            const std::string candidate = prefix + component;
            if (TryMemoryFolder(candidate))
                return candidate;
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
