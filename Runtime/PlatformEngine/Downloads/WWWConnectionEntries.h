#pragma once
// The host's entry functions for one download's connection, as the engine
// calls them. The host shell sits above the engine, so it fills this table
// when it starts (an empty table: downloads fail at once with an error).
//
// A connection is an opaque handle owned by the engine (one reference,
// given back through `destroy`). The engine's download is known to the
// host only by its download id, which the host hands back with every report
// (iPhoneWWW's report operations); ids are never reused, so a report for a
// destroyed download never reaches a newer one.
//
// Threading: start and destroy from any thread (the host moves the work to
// the main thread); the URL and abort entries on the main thread; the data
// and length entries on the main thread, or on any thread between lockData
// and unlockData.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Kits/HostOS/Network/UrlMessages.h"

struct WWWConnection;  // the host's, opaque here
using WWWDownloadId = uint64_t;

struct WWWConnectionEntries
{
    // The headers as the request's header fields; the URL as UTF-8 text.
    WWWConnection* (*startGet)(WWWDownloadId owner, const hostos::HeaderList& headers, const char* url) = nullptr;
    // A POST with a copy of the body and a "Content-Length" field of its length.
    WWWConnection* (*startPost)(WWWDownloadId owner, const hostos::HeaderList& headers, const char* url,
                                const void* body, size_t length) = nullptr;
    // Stops a running connection without further reports and drops the reference.
    void (*destroy)(WWWConnection* connection) = nullptr;
    // The bytes received so far (null before the first), valid until the next chunk.
    const uint8_t* (*getData)(WWWConnection* connection) = nullptr;
    size_t (*getDataLength)(WWWConnection* connection) = nullptr;
    // The request's URL without user information.
    std::string (*getURL)(WWWConnection* connection) = nullptr;
    // Stops the transfer at once; the download then fails and finishes.
    void (*abort)(WWWConnection* connection) = nullptr;
    // Hold the received bytes still (any thread): while held, no chunk is
    // appended, so the data and length read meanwhile stay valid.
    void (*lockData)(WWWConnection* connection) = nullptr;
    void (*unlockData)(WWWConnection* connection) = nullptr;
};

void SetWWWConnectionEntries(const WWWConnectionEntries& entries);
const WWWConnectionEntries& GetWWWConnectionEntries();
