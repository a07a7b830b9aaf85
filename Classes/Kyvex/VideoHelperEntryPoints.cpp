/*
 * Forwards plain C calls to the VideoPlayerHelper behind an opaque handle, replacing a null path
 * or an unknown media type on the way in. VideoHelperInit makes the handle, and VideoHelperDeinit
 * ends its life: no entry may be given it afterwards, since only null is told apart from a live
 * player.
 */
#include "Classes/Kyvex/VideoHelperEntryPoints.h"

#include "Classes/Kyvex/VideoPlayerHelper.h"

namespace
{
// The cast checks nothing, so callers test for null before they use the result.
VideoPlayerHelper* Player(void* handle) { return static_cast<VideoPlayerHelper*>(handle); }

MediaType ToMediaType(int type)
{
    // Both ends of the range are included; any other number becomes -1 instead of passing for a
    // media type.
    return type >= kMediaOnTexture && type <= kMediaOnTextureAndFullscreen ? MediaType(type) : MediaType(-1);
}
}  // namespace

extern "C"
{
void* VideoHelperInit() { return new VideoPlayerHelper(); }

bool VideoHelperDeinit(void* handle)
{
    if (!handle)
        return false;
    // Shut down while the object is still whole, then freed. The result of deinit is not looked
    // at, so a non-null handle gives true.
    Player(handle)->deinit();
    delete Player(handle);
    return true;
}

bool VideoHelperLoad(void* handle, const char* path, int mediaType, bool playImmediately, float seekPosition)
{
    // The handle is tested first, so a null one never reaches the player.
    return handle && Player(handle)->load(path ? path : "", ToMediaType(mediaType), playImmediately, seekPosition);
}

bool VideoHelperUnload(void* handle) { return handle && Player(handle)->unload(); }
bool VideoHelperIsPlayableOnTexture(void* handle) { return handle && Player(handle)->isPlayableOnTexture(); }
bool VideoHelperIsPlayableFullscreen(void* handle) { return handle && Player(handle)->isPlayableFullscreen(); }

bool VideoHelperSetVideoTextureID(void* handle, int textureName)
{
    return handle && Player(handle)->setVideoTextureID(unsigned(textureName));
}

int VideoHelperGetStatus(void* handle) { return handle ? Player(handle)->getStatus() : kMediaNotReady; }
int VideoHelperGetVideoWidth(void* handle) { return handle ? Player(handle)->getVideoWidth() : 0; }
int VideoHelperGetVideoHeight(void* handle) { return handle ? Player(handle)->getVideoHeight() : 0; }
float VideoHelperGetLength(void* handle) { return handle ? Player(handle)->getLength() : 0; }

bool VideoHelperPlay(void* handle, bool fullscreen, float seekPosition)
{
    return handle && Player(handle)->play(fullscreen, seekPosition);
}

bool VideoHelperPause(void* handle) { return handle && Player(handle)->pause(); }
bool VideoHelperStop(void* handle) { return handle && Player(handle)->stop(); }
int VideoHelperUpdateVideoData(void* handle) { return handle ? Player(handle)->updateVideoData() : kMediaNotReady; }
bool VideoHelperSeekTo(void* handle, float seconds) { return handle && Player(handle)->seekTo(seconds); }
float VideoHelperGetCurrentPosition(void* handle) { return handle ? Player(handle)->getCurrentPosition() : 0; }
bool VideoHelperSetVolume(void* handle, float volume) { return handle && Player(handle)->setVolume(volume); }
// The handle is not touched, so null needs no test here.
int VideoHelperGetBufferingPercentage(void*) { return 0; }

void VideoHelperOnPause(void* handle)
{
    if (handle)
        Player(handle)->onPause();
}
}

// Empty on purpose: a call to it makes the linker take this object file out of a static library,
// and the entry points come along with it.
void LinkVideoHelperEntryPoints() {}
