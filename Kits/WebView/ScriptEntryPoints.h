#pragma once
// The kit's C entry points for its managed layer (Kits/WebView/Managed),
// which reaches them by P/Invoke into the player that links the kit. Each
// managed view has a native web view (WebView.h), named by a handle, that
// answers through the player's script message queue (QueueScriptMessage),
// to these methods of the managed view's game object, named by its path:
//   OnKitLoaded (argument "1" for each load of the page that finishes, or
//     "0" followed by the error text for one that fails)
//   OnKitMessage (a message from the page: the URL of the message scheme it
//     navigated to)
//   OnKitScriptFinished (the script's result text)
//   OnKitCloseRequested (empty argument: the page asked to close the view)
// A shown view lies in the key window over the engine's view, inside the
// insets it was shown with, so that touches there reach the page; the
// engine draws its pixels (KyvexWebViewCopyFrame) in the same rectangle.
//
// Threading: main thread. Answers reach the queue on the main thread.
// Ownership: a view lives from KyvexWebViewCreate to KyvexWebViewRelease;
// the caller's texts are copied before a call returns.

#include <stdint.h>

extern "C"
{
// A view the size of the root view, not shown; answers go to `objectPath`. > 0.
int KyvexWebViewCreate(const char* objectPath);
// Hides the view and releases it with its page. Unknown handles are ignored.
void KyvexWebViewRelease(int view);

// Starts loading `url`; the answer is OnKitLoaded. Only http and https load.
void KyvexWebViewLoad(int view, const char* url);
// Runs the script in the page; the answer is OnKitScriptFinished.
void KyvexWebViewEvaluate(int view, const char* script);

// Lays the view out inside these insets of the root view (points).
void KyvexWebViewSetInsets(int view, int top, int left, int bottom, int right);
// Puts the view in the key window, or takes it out.
void KyvexWebViewShow(int view);
void KyvexWebViewHide(int view);

// The page's latest frame when it is newer than `*frameNumber`: `width` x
// `height` pixels as RGBA, rows bottom to top (the order of the engine's
// textures), copied into `pixels` when `capacity` (pixels) holds them;
// `*frameNumber` becomes the frame's. Returns the frame's pixel count, 0 when
// there is no newer frame (nothing is set then).
int KyvexWebViewCopyFrame(int view, uint8_t* pixels, int capacity, int* width, int* height, int64_t* frameNumber);

// The height of the native root view in points: the main screen's height
// (it follows the orientation), 0 before the device has a screen.
float KyvexWebViewRootViewHeight();

// Views made and not yet released.
int KyvexWebViewCount();
}
