#pragma once
// The on-disk form of event blocks, under a service's archive folder: one
// folder per block, named "<block id>.<8 hex digits>" (the digits from a
// hash of the session header), holding
//   "e": the events, one line each ended by "\n": a line is the event's
//        text, or "(" flags in decimal ")" and the text; the prefix is
//        written for every event with flags and for a text that begins with
//        "(", so that no line changes meaning when it is read back;
//   "s": the session header, all its bytes, no terminator.
// Both files are marked to stay out of device backups. Blocks left by an
// earlier run are read back by the dispatcher with LoadBlock.
//
// Threading: on the service's worker (or under its job lock); a block is
// used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Runtime/CloudWebServices/Events/CloudEventBlock.h"

namespace KyvexEngine::CloudWebService
{
constexpr const char* kEventsFileName = "e";
constexpr const char* kSessionFileName = "s";

// The archive folder name of a block id and session header.
std::string BlockFolderName(uint64_t blockId, const std::string& sessionHeader);
// One line of "e", "\n" included. The text ends at its first NUL byte.
std::string FormatEventLine(const CloudServiceEvent& event);
// Appends the event of one line (without its "\n") to the block; an empty
// line gives none.
void ParseEventLine(std::string_view line, CloudEventBlock& block);

// Writes the block's folder, naming the block (and giving it an id) first
// when it has no name; each save replaces the whole content of both files.
// True, and the block no longer dirty, when at least one file was written
// whole ("e" only counts with at least one event).
bool SaveBlock(CloudEventBlock& block);
// Reads the folder `name` into the block: its events through the buffer
// (lines split across reads are joined; a last line without "\n" counts
// too) and its session header. True, and the block not dirty, when either
// file was read.
bool LoadBlock(CloudEventBlock& block, const std::string& name, char* buffer, size_t bufferSize);
}
