#pragma once
// A platform download for tests whose bytes the test hands over by hand:
// Arrive appends bytes and reports them as the platform transfer would.
// Counts the live downloads so tests can check none leaks. Main thread only.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/Downloads/WWW.h"

class HandFedWWW : public WWW
{
public:
    HandFedWWW(std::string url, const WWWHeaders& headers, bool cache, CacheVersion version, uint32_t crc)
        : WWW(cache, version, crc), url(std::move(url)), headers(headers)
    {
        ++live;
    }
    ~HandFedWWW() override { --live; }

    // Appends more bytes; last marks the transfer done.
    void Arrive(const std::vector<uint8_t>& more, bool last)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        transferDone = last;
        OnDataReceived(last);
    }

    // A platform factory handing out hand-fed downloads.
    static WWW* Make(const char* url, const void*, int, const WWWHeaders& headers, bool cache, CacheVersion version,
                     uint32_t crc)
    {
        return new HandFedWWW(url, headers, cache, version, crc);
    }

    const uint8_t* GetData() override { return bytes.empty() ? nullptr : bytes.data(); }
    const uint8_t* GetPartialData() override { return GetData(); }
    size_t GetSize() override { return bytes.size(); }
    size_t GetPartialSize() override { return bytes.size(); }
    double GetETA() override { return 0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() override { return transferDone ? 1.0f : 0.0f; }
    float GetUploadProgress() override { return 1.0f; }
    std::string GetUrl() override { return url; }
    bool IsDownloaded() override { return transferDone; }
    void WaitForArchive() override
    {
        if (GetArchive())
            GetArchive()->WaitForCompletion();
    }
    int GetKind() override { return kWWWKindPlain; }
    bool IsTransferDone() override { return transferDone; }
    uint64_t GetExpectedSize() override { return GetArchiveFileSize(); }

    std::string url;
    WWWHeaders headers;  // as the download was created with them
    std::vector<uint8_t> bytes;
    bool transferDone = false;
    static inline int live = 0;  // hand-fed downloads alive now
};
