#pragma once
// Audio clips over downloads: a runtime AudioClip whose sound the kit reads
// straight from a download's received bytes (WWW), through four file
// callbacks. A clip that streams gets its sound as soon as the first bytes
// are there and plays while the rest arrive; one that does not waits for
// the whole file (AudioClip::IsReadyToPlay makes the sound once it can).
//
// The kit calls the file callbacks on its loading and stream threads while
// the main thread appends to the download: every access to the received
// bytes holds the download's partial-data lock. An open file holds its own
// reference on the download, so a clip released while the kit still reads
// never leaves it reading a freed download.
//
// Threading: clip creation and the sound's life on the main thread; the
// file callbacks on the kit's threads.

#include <string>

#include "Kits/Sound/Types.h"
#include "Runtime/Audio/sound/SoundHandle.h"

class AudioClip;
class WWW;

// Audio types of downloads (the script's AudioType).
enum AudioType
{
    kAudioTypeUnknown = 0,
    kAudioTypeIT = 10,
    kAudioTypeMOD = 12,
    kAudioTypeMPEG = 13,
    kAudioTypeOGGVORBIS = 14,
    kAudioTypeS3M = 17,
    kAudioTypeWAV = 20,
    kAudioTypeXM = 21,
};

// From a file extension, any case: "ogg" 14, "mp2"/"mp3" 13, "wav" 20,
// "it" 10, "xm" 21, "s3m" 17, "mod" 12; anything else 0.
int GetAudioTypeFromExtension(const std::string& extension);
// A type a download can play from: neither unknown nor Ogg Vorbis.
bool IsSupportedAudioExtension(const std::string& extension);

// A new runtime clip over the download, or null (the clip deleted again)
// when its type cannot be played from a download (each refusal logged).
AudioClip* CreateAudioClipFromWWW(WWW& download, bool stream, bool compressed, int audioType);

// The download clip's sound: empty while a clip that does not stream waits
// for the rest of its file, or when the kit cannot open it.
SoundHandle CreateDownloadSound(AudioClip& clip);

// The kit's file callbacks over a download (the name is the WWW itself).
// The per-file record: what is read, where, and the size announced at open.
struct DownloadReadRecord
{
    WWW* download;            // one reference held while the file is open
    uint32_t position;        // bytes
    uint32_t estimatedSize;   // bytes
};
ksound::Result WWWFileOpen(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
ksound::Result WWWFileClose(void* handle, void* userData);
ksound::Result WWWFileRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData);
ksound::Result WWWFileSeek(void* handle, unsigned position, void* userData);
// received / progress, to the nearest byte, saturated to the 32-bit range
// (and at progress 0).
uint32_t EstimateDownloadSize(size_t received, float progress);
