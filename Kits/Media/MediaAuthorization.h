#pragma once
// The permission store of the headless device: the camera and microphone
// states and the system prompts. A request opens a prompt; nothing answers it
// until the user does (AnswerMediaPrompts, a test's stand-in for a tap),
// and each answer's completion runs on a worker thread of its own, as the
// phone's does.
//
// Threading: states and prompts are guarded by one mutex; completions run on
// worker threads that AnswerMediaPrompts joins before it returns.
#include <functional>

namespace media
{
enum MediaKind
{
    kMediaVideo = 1,
    kMediaAudio = 2,
};
enum AuthorizationStatus
{
    kAuthorizationNotDetermined = 0,
    kAuthorizationGranted = 1,
    kAuthorizationDenied = 2,
};

AuthorizationStatus GetMediaAuthorizationStatus(MediaKind kind);
void SetMediaAuthorizationStatus(MediaKind kind, AuthorizationStatus status);

// Opens the prompt for the kind; the completion gets the answer. A decided
// kind is answered at once (still on a worker thread at the next answer).
void RequestMediaAuthorization(MediaKind kind, std::function<void(bool granted)> completion);
// Number of prompts waiting for the user.
int PendingMediaPrompts();
// The user answers every open prompt: each kind's state is stored and each
// completion runs on its own worker thread, all started before any is joined.
void AnswerMediaPrompts(bool granted);
}  // namespace media
