#pragma once
// The C entry points of the native video player (VideoPlayerHelper) for the
// app's scripts, which reach them by P/Invoke into the player process (it
// exports them). The handle is the player made by VideoHelperInit; with a
// null handle each entry does nothing and returns its neutral value (false,
// 0, or 5 = not ready for the status and the update).
//
// Threading: main thread, except VideoHelperUpdateVideoData, which runs
// where the GL context is current (see VideoPlayerHelper.h).
#include <stdint.h>

extern "C"
{
void* VideoHelperInit();
bool VideoHelperDeinit(void* handle);  // also frees the player
bool VideoHelperLoad(void* handle, const char* path, int mediaType, bool playImmediately, float seekPosition);
bool VideoHelperUnload(void* handle);
bool VideoHelperIsPlayableOnTexture(void* handle);
bool VideoHelperIsPlayableFullscreen(void* handle);
bool VideoHelperSetVideoTextureID(void* handle, int textureName);
int VideoHelperGetStatus(void* handle);
int VideoHelperGetVideoWidth(void* handle);
int VideoHelperGetVideoHeight(void* handle);
float VideoHelperGetLength(void* handle);
bool VideoHelperPlay(void* handle, bool fullscreen, float seekPosition);
bool VideoHelperPause(void* handle);
bool VideoHelperStop(void* handle);
int VideoHelperUpdateVideoData(void* handle);
bool VideoHelperSeekTo(void* handle, float seconds);
float VideoHelperGetCurrentPosition(void* handle);
bool VideoHelperSetVolume(void* handle, float volume);
int VideoHelperGetBufferingPercentage(void* handle);  // always 0
void VideoHelperOnPause(void* handle);
}

// Keeps the entry points in a program that links the host library
// statically and calls none of them itself (the player calls this once).
void LinkVideoHelperEntryPoints();
