#pragma once
// The mixer family: `mixer`, `mixergroup` and `mixersnapshot` lines, which
// together describe one audio mixer: its group tree (the first group of a
// mixer is its master), the effects on each group in chain order, and its
// snapshots. A group or snapshot line names its mixer, which an earlier
// line describes; a snapshot names groups of earlier lines. The mixer is
// written after the file's audio clips by the context's mixer writer
// (Tools/AudioImport), which compiles the mixer's graph. Single-threaded.
#include "Tools/DataBuilder/StatementFamily.h"

bool ParseMixerStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
bool ParseMixerGroupStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
bool ParseMixerSnapshotStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
bool WriteDescribedMixers(FileBuild& build, std::string& error);

// The stored effect type of a builder effect name ("lowpass" 3, "highpass" 5,
// "echo" 6, "distortion" 8, "chorus" 12, "reverb" 17: the sound kit's units;
// "fader" -2, "send" -3, "receive" -4, "duck" -5: the mixer's own); false
// for another name. hasWet: whether the effect has a wet-mix or send level.
bool MixerEffectType(const std::string& kind, SInt32& type, bool& hasWet);
