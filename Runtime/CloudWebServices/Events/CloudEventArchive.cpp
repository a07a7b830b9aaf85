/*
 * Turns event blocks into folders on disk and back. SaveBlock names a block once, formats its
 * events with FormatEventLine and rewrites both files; LoadBlock reads the event file piece by
 * piece and gives each whole line to ParseEventLine. The two line functions must change together,
 * because folders from an earlier run are read by the present code. Both directions build their
 * paths from the block's archiveDir, which must be set beforehand.
 */
#include "Runtime/CloudWebServices/Events/CloudEventArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/File.h"
#include "Runtime/Files/VFS/FileAccessor.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Hash/SpookyHash.h"
#include "Runtime/Foundation/Strings/FormatString.h"

namespace KyvexEngine::CloudWebService
{
namespace
{
// Seeds both halves of the hash, so equal session headers give equal digits. LoadBlock takes a
// folder's name as given and does not recompute it.
constexpr uint64_t kFolderHashSeed = 0x12345678;
// Mask and flags that keep an archive file out of device backups.
constexpr int kArchiveFileFlags = 10;

// Creates the file when missing, marks it and replaces its content.
bool WriteArchiveFile(const std::string& path, const std::string& content)
{
    if (!CreateFileIfMissing(path))
        return false;
    SetFileFlags(path, kArchiveFileFlags, kArchiveFileFlags);
    File file;
    if (!file.Open(path, kFileModeWrite))
        return false;
    const bool written = file.Write(content.data(), content.size());
    // Close stands first so that it runs even after a failed write; a failed close also counts as
    // failure.
    return file.Close() && written;
}

// Reads "e" piece by piece into the block's events; false when the file is
// missing or empty or a read stops early. Every line written ends with a
// line end, so a last line without one is the torn end of an interrupted
// write: it is dropped rather than uploaded as a cut-off event.
bool ReadEvents(CloudEventBlock& block, const std::string& path, char* buffer, size_t bufferSize)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), kFileModeRead, 0) || buffer == nullptr || bufferSize == 0)
        return false;
    // Drops what the block held, so a reload does not append to old events.
    block.RemoveFirst(block.events.size());
    const uint64_t size = file.Size();
    if (size == 0)
        return false;
    std::string partial; // the start of a line that continues in the next piece
    for (uint64_t position = 0; position < size;)
    {
        uint64_t read = 0;
        // A read of 0 bytes must end the loop, since position would no longer advance.
        if (!file.Read(std::min<uint64_t>(bufferSize, size - position), buffer, &read) || read == 0)
            return false;
        position += read;
        std::string_view piece(buffer, size_t(read));
        for (size_t end; (end = piece.find('\n')) != std::string_view::npos; piece.remove_prefix(end + 1))
        {
            if (partial.empty())
                ParseEventLine(piece.substr(0, end), block);
            else
            {
                // With a 4-byte buffer, "ab\ncde\n" arrives as "ab\nc" and "de\n": "ab" is parsed
                // directly, "c" waits in partial, then "cde" is parsed.
                partial.append(piece.substr(0, end));
                ParseEventLine(partial, block);
                partial.clear();
            }
        }
        partial.append(piece);
    }
    return true;
}
}

std::string BlockFolderName(uint64_t blockId, const std::string& sessionHeader)
{
    uint64_t first = kFolderHashSeed;
    uint64_t second = kFolderHashSeed;
    // Hash128 takes its seeds from first and second and overwrites them with the hash; the name
    // uses only the low 32 bits of first.
    SpookyHash::Hash128(sessionHeader.data(), sessionHeader.size(), &first, &second);
    return FormatString("%llu.%08x", static_cast<unsigned long long>(blockId), static_cast<uint32_t>(first));
}

std::string FormatEventLine(const CloudServiceEvent& event)
{
    const char* text = event.text.c_str();
    std::string line;
    // Text "(1)x" without flags is written as "(0)(1)x"; ParseEventLine strips up to the first ")"
    // and gets "(1)x" back.
    if (event.flags != 0 || text[0] == '(')
        line = "(" + std::to_string(event.flags) + ")";
    line.append(text);
    line.push_back('\n');
    return line;
}

void ParseEventLine(std::string_view line, CloudEventBlock& block)
{
    if (line.empty())
        return;
    uint32_t flags = 0;
    std::string_view text = line;
    const size_t close = line.find(')');
    if (line[0] == '(' && close != std::string_view::npos)
    {
        // The copy gives sscanf a terminated string. A line like "(abc)x" fails the scan and stays
        // whole, with flags 0.
        const std::string prefix(line.substr(0, close + 1));
        unsigned int parsed = 0;
        if (std::sscanf(prefix.c_str(), "(%u)", &parsed) == 1)
        {
            flags = parsed;
            text = line.substr(close + 1);
        }
    }
    block.Append(CloudServiceEvent::Create(std::string(text), flags));
}

bool SaveBlock(CloudEventBlock& block)
{
    // A block that was saved or loaded before keeps its name, so it is written to the same folder
    // again.
    if (block.name.empty())
    {
        block.AssignId();
        block.name = BlockFolderName(block.blockId, block.sessionHeader);
    }
    const std::string folder = AppendPathComponent(block.archiveDir, block.name);
    if (!CreateDirectoryIfMissing(folder))
        return false;
    std::string lines;
    for (const CloudServiceEvent* event : block.events)
        lines += FormatEventLine(*event);
    // The write comes before the test for events, so old lines are cleared from the file even when
    // the block is empty.
    const bool eventsSaved =
        WriteArchiveFile(AppendPathComponent(folder, kEventsFileName), lines) && !block.events.empty();
    const bool sessionSaved = WriteArchiveFile(AppendPathComponent(folder, kSessionFileName), block.sessionHeader);
    if (!eventsSaved && !sessionSaved)
        return false;
    block.dirty = false;
    return true;
}

bool LoadBlock(CloudEventBlock& block, const std::string& name, char* buffer, size_t bufferSize)
{
    const std::string folder = AppendPathComponent(block.archiveDir, name);
    block.name = name;
    // Both files are tried whatever the first gives, since either one is enough.
    const bool eventsLoaded = ReadEvents(block, AppendPathComponent(folder, kEventsFileName), buffer, bufferSize);
    std::string session;
    const bool sessionLoaded =
        ReadStringFromFile(&session, AppendPathComponent(folder, kSessionFileName)) && !session.empty();
    if (sessionLoaded)
        block.sessionHeader = std::move(session);
    if (!eventsLoaded && !sessionLoaded)
        return false;
    block.dirty = false;
    return true;
}
}
