#pragma once
// The kit's C entry points for its managed layer (Kits/WebView/Managed),
// which reaches them by P/Invoke into the player that links the kit. The
// kit answers through the player's script message queue (QueueScriptMessage),
// to the methods below of the view's game object, named by its path:
//   OnKitLoaded (argument "1", or "0" followed by the error text)
//   OnKitMessage (the page's raw message text)
//   OnKitScriptFinished (the script's result text)
//   OnKitCloseRequested (empty argument)
//
// Thread rule: any thread (KyvexWebViewRootViewHeight: the main thread). A load runs on a thread of its own, so the call
// returns at once; its answer is delivered on the main thread by the queue.
// The caller's texts are copied before a call returns.

#include <stdint.h>

extern "C"
{
// Starts loading the page for the view's object; the answer is OnKitLoaded.
void KyvexWebViewLoad(const char* objectPath, const char* url);

// No script engine runs here: the answer is OnKitScriptFinished with an empty result.
void KyvexWebViewEvaluate(const char* objectPath, const char* script);

// What the page would send: a message (OnKitMessage), or a request to close
// the view (OnKitCloseRequested). Only a page could send them on a device;
// here tests and tools do.
void KyvexWebViewPostPageMessage(const char* objectPath, const char* rawMessage);
void KyvexWebViewRequestClose(const char* objectPath);

// The height of the native root view in points: the main screen's height
// (it follows the orientation), 0 before the device has a screen.
float KyvexWebViewRootViewHeight();

// Waits until every load started so far has delivered its answer to the
// queue (for an orderly exit and for tests).
void KyvexWebViewWaitForLoads();
}
