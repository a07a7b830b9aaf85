#include "Classes/Kyvex/UserAuthorization.h"

#include "Kits/Media/MediaAuthorization.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Platform/Engine/HostEvents/HostEventQueue.h"

namespace
{
// Read by the answering threads, written on the main thread.
std::atomic<AVCaptureAuthOperation*> gPending{nullptr};
std::atomic<bool> gRequestDone{false};
}  // namespace

bool AVCaptureAuthOperation::IsDone() const { return gRequestDone.load(); }

int GetCombinedMediaAuthorization(int flags)
{
    int result = media::kAuthorizationGranted;
    if (flags & kUserAuthorizationWebCam)
    {
        int video = media::GetMediaAuthorizationStatus(media::kMediaVideo);
        if (video == media::kAuthorizationDenied || video == media::kAuthorizationNotDetermined)
            result = video;
    }
    if (flags & kUserAuthorizationMicrophone)
    {
        int audio = media::GetMediaAuthorizationStatus(media::kMediaAudio);
        if (result == media::kAuthorizationDenied || audio == media::kAuthorizationDenied)
            result = media::kAuthorizationDenied;
        else
            result = result == media::kAuthorizationGranted && audio == media::kAuthorizationGranted
                         ? media::kAuthorizationGranted
                         : media::kAuthorizationNotDetermined;
    }
    return result;
}

void RequestMediaAccess(int flags)
{
    auto answered = [](bool) { UserAuthorizationAnswered(); };
    if (flags & kUserAuthorizationWebCam)
        media::RequestMediaAuthorization(media::kMediaVideo, answered);
    if (flags & kUserAuthorizationMicrophone)
        media::RequestMediaAuthorization(media::kMediaAudio, answered);
}

AsyncOperation* RequestUserAuthorization(int flags)
{
    if (gPending.load() != nullptr)
    {
        LogMessage("A RequestUserAuthorization is already pending.", 0, "", 0, 1, 0);
        return nullptr;
    }
    if (GetCombinedMediaAuthorization(flags) != media::kAuthorizationNotDetermined)
        return new AVCaptureAuthDoneOperation();
    auto* operation = new AVCaptureAuthOperation();
    gRequestDone = false;
    operation->Retain();  // the pending state's reference
    operation->outstanding = ((flags & kUserAuthorizationWebCam) ? 1 : 0) + ((flags & kUserAuthorizationMicrophone) ? 1 : 0);
    gPending = operation;
    RequestMediaAccess(flags);
    return operation;
}

void UserAuthorizationAnswered()
{
    AVCaptureAuthOperation* operation = gPending.load();
    if (operation && operation->outstanding.fetch_sub(1) == 1)
        RaiseUserAuthorizationFinished();
}

void CompleteUserAuthorization()
{
    gRequestDone = true;
    AVCaptureAuthOperation* operation = gPending.load();
    if (!operation)
        return;
    operation->InvokeCompletionCallback();
    gPending = nullptr;
    operation->Release();
}

void InstallUserAuthorizationService() { GetHostEventServices().completeUserAuthorization = CompleteUserAuthorization; }
