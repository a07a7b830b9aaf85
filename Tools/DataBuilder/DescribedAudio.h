#pragma once
// The audio family: `audio <local ID> <name> <sound file> [load-type 0|1|2]
// [preload on|off] [background on|off] [3d on|off]` lines, each an audio clip
// whose samples go into the file's resource file, written last, by the
// context's audio writer (Tools/AudioImport). Single-threaded.
#include "Tools/DataBuilder/StatementFamily.h"

bool ParseAudioStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
bool WriteDescribedAudio(FileBuild& build, std::string& error);
