#pragma once
// The scripts' request for camera and microphone access: an asynchronous
// operation that completes once the user has answered every prompt it
// opened. Answers arrive on worker threads; the last one raises a host event
// and the completion runs in the host event drain on the main thread.
//
// Threading: RequestUserAuthorization and CompleteUserAuthorization on the
// main thread; UserAuthorizationAnswered on any thread (the pending
// operation and its outstanding count are atomics).
// Ownership: the caller owns the one reference of the returned operation;
// a pending request holds one more until it completes.
#include <atomic>

#include "Runtime/Assets/AsyncOperation.h"

enum UserAuthorizationFlags
{
    kUserAuthorizationWebCam = 1,
    kUserAuthorizationMicrophone = 2,
};

class AVCaptureAuthOperation : public AsyncOperation
{
public:
    bool IsDone() const override;
    float GetProgress() const override { return 0; }
    std::atomic<int> outstanding{0};  // requested kinds not answered yet
};

class AVCaptureAuthDoneOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 0; }
};

// Null (logged) while a request is pending.
AsyncOperation* RequestUserAuthorization(int flags);
// 1: everything asked for is granted (or nothing asked), 2: something
// refused, 0: something not decided yet.
int GetCombinedMediaAuthorization(int flags);
void RequestMediaAccess(int flags);
void UserAuthorizationAnswered();
void CompleteUserAuthorization();
// Installs CompleteUserAuthorization in the host event drain and
// RequestUserAuthorization as the engine's request for the scripts.
void InstallUserAuthorizationService();
