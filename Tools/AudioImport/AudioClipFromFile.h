#pragma once
// The data builder's `audio` line: a sound file (anything libsndfile reads:
// WAV, FLAC, Ogg, MP3) decoded and encoded again as one Ogg Vorbis subsound
// of the sound kit's sample bank, appended to the described file's resource
// file, and an AudioClip (Vorbis, compression format 1) whose m_Resource
// points at that bank: the resource file's name (a data folder's files are
// opened by name from the folder), its offset and its size. A library of its
// own (kyvex_audioimport, Tools/AudioImport) so that the description library
// stays free of the audio classes; the builder command hands it to building.
//
// Single-threaded (the object model's main thread).
#include "Tools/DataBuilder/DataDescription.h"

// A DescribedAudioWriter: false, with the reason, for a file that cannot be
// read or encoded.
bool WriteAudioClipFromFile(const DescribedAudio& audio, const std::string& path, const std::string& resourceName,
                            std::vector<UInt8>& resource, SerializedFileWriter& writer, std::string& error);
