#pragma once
// The host's entry functions for the engine's downloads: start a GET or a
// POST, read the received bytes, their length and the URL, abort, destroy.
// Each connection is a KyvexWWWConnectionDelegate behind an opaque handle
// that owns one reference to it.
//
// Starting may happen on any thread: the connection itself is started by a
// task on the main run loop, so every callback and report runs on the main
// thread. Destroying on another thread marks the delegate at once (a start
// still queued never happens) and hands its clean-up to the main run loop.
// Aborting stops the transfer at once; the download fails with an error text.
// Every request asks for at least the download limits' minimum rate
// (WWWDownloadLimits, WWWConnectionDelegate.h).
#include "Runtime/PlatformEngine/Downloads/WWWConnectionEntries.h"

WWWConnection* StartWWWConnectionGet(WWWDownloadId owner, const hostos::HeaderList& headers, const char* url);
WWWConnection* StartWWWConnectionPost(WWWDownloadId owner, const hostos::HeaderList& headers, const char* url,
                                      const void* body, size_t length);
void DestroyWWWConnection(WWWConnection* connection);
const uint8_t* GetWWWConnectionData(WWWConnection* connection);
size_t GetWWWConnectionDataLength(WWWConnection* connection);
std::string GetWWWConnectionURL(WWWConnection* connection);
void AbortWWWConnection(WWWConnection* connection);

// Registers the delegate and request-provider classes by name and gives the
// engine these entries. Once, at start-up.
void InstallWWWConnections();
