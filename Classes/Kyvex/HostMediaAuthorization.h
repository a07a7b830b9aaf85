#pragma once
// The host's camera and microphone permission entries: the state of one
// media kind and the request that opens the system prompt for it. Media
// kinds: 1 video (the camera), 2 audio (the microphone); any other kind has
// no media type. States: 0 not decided yet, 1 authorised, 2 anything else.
// The answer to a request reaches the scripts' pending permission request
// (UserAuthorizationAnswered) from the thread the system answers on.
//
// Threading: status and request on the main thread; the answer on any thread.

// 2 for a kind without a media type.
int GetMediaAuthorizationStatus(int kind);
// Opens the prompt for the kind; a kind without a media type asks nothing.
void RequestMediaAuthorization(int kind);
// The system's completion of a request: hands the answer on.
void MediaAuthorizationAnswered(bool granted);
