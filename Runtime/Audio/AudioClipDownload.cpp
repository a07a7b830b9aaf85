/*
 * Turns a received or still arriving download into a playable clip and feeds its bytes to the
 * sound kit. CreateAudioClipFromWWW makes the clip, and InitStream settles the type, refuses what
 * cannot play and takes a reference on the download. CreateDownloadSound then opens a sound whose
 * file name is really the WWW pointer, which WWWFileOpen casts back. From there the kit drives
 * open, read, seek and close, sharing one DownloadReadRecord per open file that carries the read
 * position. Open, read and seek look at the received bytes only under the partial-data lock.
 */
#include "Runtime/Audio/AudioClipDownload.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Downloads/WWW.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/AsciiCase.h"

namespace
{
// InitStream refuses to stream these four types; they play only from a complete download.
bool IsTrackerType(int type)
{
    return type == kAudioTypeIT || type == kAudioTypeMOD || type == kAudioTypeS3M || type == kAudioTypeXM;
}

// The URL's path (without query or fragment): its extension names the type.
std::string UrlPathExtension(const std::string& url)
{
    // Cutting at the first ? or # keeps a dot in the query from being taken for the extension:
    // "a/song.OGG?next=b.wav" gives "ogg". Without either mark find_first_of returns npos and the
    // whole URL is used.
    return ToLower(GetPathNameExtension(url.substr(0, url.find_first_of("?#"))));
}

// Holds the download's received bytes still for the time of one access.
class PartialDataLock
{
public:
    // The lock lasts as long as the object, so every early return in the callbacks also unlocks.
    explicit PartialDataLock(WWW& download) : m_Download(download) { m_Download.LockPartialData(); }
    ~PartialDataLock() { m_Download.UnlockPartialData(); }
    // A copy would unlock the same download a second time.
    PartialDataLock(const PartialDataLock&) = delete;
    PartialDataLock& operator=(const PartialDataLock&) = delete;

private:
    WWW& m_Download;
};
} // namespace

int GetAudioTypeFromExtension(const std::string& extension)
{
    const std::string lower = ToLower(extension);
    if (lower == "ogg")
        return kAudioTypeOGGVORBIS;
    if (lower == "mp2" || lower == "mp3")
        return kAudioTypeMPEG;
    if (lower == "wav")
        return kAudioTypeWAV;
    if (lower == "it")
        return kAudioTypeIT;
    if (lower == "xm")
        return kAudioTypeXM;
    if (lower == "s3m")
        return kAudioTypeS3M;
    if (lower == "mod")
        return kAudioTypeMOD;
    return kAudioTypeUnknown;
}

bool IsSupportedAudioExtension(const std::string& extension)
{
    // "MP3" maps to 13 and passes; "ogg" is a known type (14) but is refused, matching the check
    // in InitStream.
    const int type = GetAudioTypeFromExtension(extension);
    return type != kAudioTypeUnknown && type != kAudioTypeOGGVORBIS;
}

AudioClip* CreateAudioClipFromWWW(WWW& download, bool stream, bool compressed, int audioType)
{
    auto* clip = static_cast<AudioClip*>(Object::CreateByClassID(AudioClip::kClassID, 0, kMemAudio));
    clip->ResetToDefaults();
    clip->CreateStreamData();
    if (clip->InitStream(download, stream, compressed, audioType))
        return clip;
    DeleteSingleObject(clip);
    return nullptr;
}

// Every refusal returns before the download is retained, so a refused clip holds no reference and
// can simply be deleted. A type given by the caller wins; the URL's extension is consulted only
// for kAudioTypeUnknown.
bool AudioClip::InitStream(WWW& download, bool stream, bool compressed, int audioType)
{
    CreateStreamData();
    const std::string url = download.GetUrl();
    const std::string extension = UrlPathExtension(url);
    if (audioType == kAudioTypeUnknown)
        audioType = GetAudioTypeFromExtension(extension);
    if (audioType == kAudioTypeUnknown)
    {
        ErrorStringObject(
            FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.", url.c_str()),
            GetInstanceID());
        return false;
    }
    m_StreamData->audioType = audioType;
    if (stream && IsTrackerType(audioType))
    {
        ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully "
                          "downloaded before they can play.",
                          GetInstanceID());
        return false;
    }
    if (audioType == kAudioTypeOGGVORBIS)
    {
        ErrorStringObject(FormatString("Streaming of '%s' on this platform is not supported", extension.c_str()),
                          GetInstanceID());
        return false;
    }
    // CreateDownloadSound reads these fields from the record, so all of them are set before
    // ReloadSound asks for a sound.
    m_StreamData->download = &download;
    download.Retain();
    m_StreamData->hasSource = true;
    m_StreamData->stream = stream;
    m_StreamData->compressed = compressed;
    // The sound may not be possible yet (IsReadyToPlay tries again).
    ReloadSound();
    return true;
}

// An empty handle is a normal answer here, not only a failure: it also means that the bytes are
// not there yet, and the caller may try again later.
SoundHandle CreateDownloadSound(AudioClip& clip)
{
    const AudioClip::StreamData* record = clip.GetStreamData();
    AudioManager* manager = GetAudioManagerPtr();
    SoundManager* sounds = GetSoundManager();
    if (!record || !record->download || !manager || !sounds)
        return SoundHandle();
    // A file that does not stream needs all its bytes.
    if (!record->stream && record->download->GetProgress() != 1.0f)
        return SoundHandle();
    const ClipFileCallbacks callbacks{WWWFileOpen, WWWFileClose, WWWFileRead, WWWFileSeek};
    // The name argument is no text but the address of the WWW, so it makes sense only together
    // with these four callbacks.
    ksound::Sound* sound = manager->OpenClipSound(reinterpret_cast<const char*>(record->download),
                                                  record->audioType, 0, clip.GetFrequency(), clip.GetChannelCount(),
                                                  record->stream, record->compressed, callbacks, &clip);
    if (!sound)
        return SoundHandle();
    return sounds->GetHandleFromFMODSound(sound, 0, PPtr<SampleClip>(&clip));
}

// Guesses the full size from what has arrived: 500 bytes at progress 0.25 give 2000. The result is
// announced to the kit as the file size and later bounds WWWFileSeek.
uint32_t EstimateDownloadSize(size_t received, float progress)
{
    constexpr double kMaximum = double(std::numeric_limits<uint32_t>::max());
    // Written as a negated comparison so that a NaN progress also ends here instead of reaching
    // the division.
    if (!(progress > 0.0f))
        return std::numeric_limits<uint32_t>::max();
    const double estimate = std::round(double(received) / double(progress));
    // The limit is tested before the cast, because converting a double beyond the 32-bit range to
    // uint32_t is undefined.
    return estimate >= kMaximum ? std::numeric_limits<uint32_t>::max() : uint32_t(estimate);
}

ksound::Result WWWFileOpen(const char* name, int, unsigned* fileSize, void** handle, void** userData)
{
    // The name the audio manager hands through is the download itself.
    auto* download = reinterpret_cast<WWW*>(const_cast<char*>(name));
    if (!download)
        return ksound::ERR_INVALID_PARAM;
    PartialDataLock lock(*download);
    const size_t received = download->GetPartialSize();
    // Nothing is retained or allocated before this point, so a failed open needs no matching
    // close.
    if (received == 0)
        return ksound::ERR_NOTREADY;
    const uint32_t estimate = EstimateDownloadSize(received, download->GetProgress());
    // The open file keeps the download alive until the kit closes it.
    download->Retain();
    // Reading starts at position 0. The estimate is fixed at open and is not refreshed as more
    // bytes arrive.
    auto* record = KYVEX_NEW(DownloadReadRecord, kMemAudio)(DownloadReadRecord{download, 0, estimate});
    *fileSize = estimate;
    *handle = download;
    *userData = record;
    return ksound::OK;
}

ksound::Result WWWFileClose(void* handle, void* userData)
{
    if (!handle)
        return ksound::ERR_INVALID_PARAM;
    auto* record = static_cast<DownloadReadRecord*>(userData);
    // The pointer is taken out of the record before the record is deleted. The Release below gives
    // back the reference from WWWFileOpen and comes last, as it may be the final one.
    WWW* download = record ? record->download : static_cast<WWW*>(handle);
    KYVEX_DELETE(record, kMemAudio);
    download->Release();
    return ksound::OK;
}

// Copies what is available from the record's position and advances it. With 1000 bytes received,
// position 900 and size 256, it copies 100 bytes, reports 100, moves to 1000 and returns
// ERR_FILE_EOF because the block came up short.
ksound::Result WWWFileRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData)
{
    if (!handle)
        return ksound::ERR_INVALID_PARAM;
    auto& record = *static_cast<DownloadReadRecord*>(userData);
    WWW& download = *static_cast<WWW*>(handle);
    PartialDataLock lock(download);
    const size_t received = download.GetPartialSize();
    // This test also protects the unsigned subtraction below, which would wrap to a huge count if
    // the position lay past the received bytes.
    if (received < record.position)
        return ksound::ERR_NOTREADY;
    const size_t count = std::min<size_t>(received - record.position, size);
    if (count > 0)
        std::memcpy(buffer, download.GetPartialData() + record.position, count);
    *bytesRead = unsigned(count);
    record.position += uint32_t(count);
    return count < size ? ksound::ERR_FILE_EOF : ksound::OK;
}

ksound::Result WWWFileSeek(void* handle, unsigned position, void* userData)
{
    if (!handle)
        return ksound::ERR_INVALID_PARAM;
    auto& record = *static_cast<DownloadReadRecord*>(userData);
    WWW& download = *static_cast<WWW*>(handle);
    PartialDataLock lock(download);
    // Seeking exactly to the end of the received bytes is allowed; a read from there copies
    // nothing until more arrive. A refused seek leaves the old position in place.
    if (position > download.GetPartialSize() || position > record.estimatedSize)
        return ksound::ERR_FILE_COULDNOTSEEK;
    record.position = position;
    return ksound::OK;
}
