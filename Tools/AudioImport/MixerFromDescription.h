#pragma once
// The data builder's mixer writer: a described mixer (its `mixer`,
// `mixergroup` and `mixersnapshot` lines) compiled into the AudioMixer's
// graph, the AudioMixerConstant the player builds its runtime from: one
// value per group volume (dB) and pitch, per effect wet or send level (dB)
// and per effect parameter (in the effect's units; named and bounded as the
// effect's own definition publishes them: the sound kit's units, the
// mixer's "Duck Volume"), each snapshot a whole copy of the values. The
// mixer, its groups and its snapshots are written through their own
// transfers; the source routes to a group by referring to its local ID.
//
// GUIDs are made from the mixer's local ID, so a description builds the
// same bytes every time. Single-threaded (the object model's main thread).
#include "Tools/DataBuilder/DataDescription.h"

// A DescribedMixerWriter: false, with "line <n>: ..." naming the statement
// at fault, for a parameter its effect does not have or a value outside
// its range.
bool WriteAudioMixer(const DescribedMixer& mixer, SerializedFileWriter& writer, std::string& error);
