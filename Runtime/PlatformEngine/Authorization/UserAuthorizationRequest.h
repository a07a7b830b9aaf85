#pragma once
// The engine's side of the scripts' request for camera and microphone access
// (the binding "KyvexEngine.Application::RequestUserAuthorization"): the
// request itself is the host's (its prompts, its pending operation); the host
// installs it at start-up and the binding calls it through here, then wraps
// the operation in a managed asynchronous operation.
//
// Threading: main thread only. Ownership: the caller owns the one reference
// of the returned operation.
class AsyncOperation;

// Flags: bit 0 the camera, bit 1 the microphone. Null when the host has a
// request pending already (it logs that itself).
using UserAuthorizationRequest = AsyncOperation* (*)(int flags);
void SetUserAuthorizationRequest(UserAuthorizationRequest request);

// The host's request; null (logged) without an installed host.
AsyncOperation* ApplicationRequestUserAuthorization(int flags);
