/*
 * Lets one permission request run at a time and finishes it on the main thread.
 * RequestUserAuthorization publishes the operation in gPending and opens the prompts, each answer
 * lowers its outstanding count, and the last one raises the host event whose drain calls
 * CompleteUserAuthorization.
 */
#include "Classes/Kyvex/UserAuthorization.h"

#include "Classes/Kyvex/HostMediaAuthorization.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/PlatformEngine/Authorization/UserAuthorizationRequest.h"
#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"

namespace
{
// Read by the answering threads, written on the main thread.
std::atomic<AVCaptureAuthOperation*> gPending{nullptr};
std::atomic<bool> gRequestDone{false};
}  // namespace

bool AVCaptureAuthOperation::IsDone() const { return gRequestDone.load(); }

int GetCombinedMediaAuthorization(int flags)
{
    int result = 1;
    if (flags & kUserAuthorizationWebCam)
    {
        int video = GetMediaAuthorizationStatus(kUserAuthorizationWebCam);
        if (video == 2 || video == 0)
            result = video;
    }
    if (flags & kUserAuthorizationMicrophone)
    {
        int audio = GetMediaAuthorizationStatus(kUserAuthorizationMicrophone);
        // A refusal outweighs an undecided kind: video 0 with audio 2 gives 2, while video 1 with
        // audio 0 gives 0.
        if (result == 2 || audio == 2)
            result = 2;
        else
            result = result == 1 && audio == 1 ? 1 : 0;
    }
    return result;
}

void RequestMediaAccess(int flags)
{
    if (flags & kUserAuthorizationWebCam)
        RequestMediaAuthorization(kUserAuthorizationWebCam);
    if (flags & kUserAuthorizationMicrophone)
        RequestMediaAuthorization(kUserAuthorizationMicrophone);
}

AsyncOperation* RequestUserAuthorization(int flags)
{
    if (gPending.load() != nullptr)
    {
        LogMessage("A RequestUserAuthorization is already pending.", 0, "", 0, 1, 0);
        return nullptr;
    }
    if (GetCombinedMediaAuthorization(flags) != 0)
        return new AVCaptureAuthDoneOperation();
    auto* operation = new AVCaptureAuthOperation();
    gRequestDone = false;
    operation->Retain();  // the pending state's reference
    // Counted and published before the prompts open: an answer may come at once on another thread,
    // and would be lost if gPending were still null.
    operation->outstanding = ((flags & kUserAuthorizationWebCam) ? 1 : 0) + ((flags & kUserAuthorizationMicrophone) ? 1 : 0);
    gPending = operation;
    RequestMediaAccess(flags);
    return operation;
}

void UserAuthorizationAnswered()
{
    AVCaptureAuthOperation* operation = gPending.load();
    // fetch_sub returns the old value: of two answers the first sees 2 and the second 1, so the
    // event is raised once.
    if (operation && operation->outstanding.fetch_sub(1) == 1)
        RaiseUserAuthorizationFinished();
}

void CompleteUserAuthorization()
{
    // Set first, so that a completion callback that asks IsDone gets true.
    gRequestDone = true;
    AVCaptureAuthOperation* operation = gPending.load();
    if (!operation)
        return;
    operation->InvokeCompletion();
    // Cleared after the completion, so a request made during it is refused, and before Release,
    // which may destroy the operation.
    gPending = nullptr;
    operation->Release();
}

void InstallUserAuthorizationService()
{
    GetHostEventServices().completeUserAuthorization = CompleteUserAuthorization;
    SetUserAuthorizationRequest(RequestUserAuthorization);
}
