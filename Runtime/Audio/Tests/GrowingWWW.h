#pragma once
// A download for the audio tests whose received bytes grow when the test
// appends them (on the main thread), with a progress the test sets. Its
// partial-data lock is a real mutex, held by every append, so the kit's
// threads may read while it grows. Counts the live downloads, so tests can
// see when the last reference went.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Downloads/WWW.h"

class GrowingWWW : public WWW
{
public:
    explicit GrowingWWW(std::string url) : WWW(false, CacheVersion(), 0), m_Url(std::move(url)) { ++live; }
    ~GrowingWWW() override { --live; }

    // Appends bytes; the progress becomes `progress` (1: the download is done).
    void Append(const std::vector<uint8_t>& bytes, size_t from, size_t count, float progress)
    {
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            m_Bytes.insert(m_Bytes.end(), bytes.begin() + long(from), bytes.begin() + long(from + count));
        }
        m_Progress = progress;
    }
    void SetProgress(float progress) { m_Progress = progress; }

    const uint8_t* GetData() override { return GetPartialData(); }
    const uint8_t* GetPartialData() override { return m_Bytes.empty() ? nullptr : m_Bytes.data(); }
    size_t GetSize() override { return GetPartialSize(); }
    size_t GetPartialSize() override { return m_Bytes.size(); }
    double GetETA() override { return 0; }
    void LockPartialData() override { m_Lock.lock(); }
    void UnlockPartialData() override { m_Lock.unlock(); }
    void Cancel() override {}
    float GetProgress() override { return m_Progress; }
    float GetUploadProgress() override { return 1.0f; }
    std::string GetUrl() override { return m_Url; }
    bool IsDownloaded() override { return m_Progress == 1.0f; }
    void WaitForArchive() override {}
    int GetKind() override { return kWWWKindPlain; }
    bool IsTransferDone() override { return m_Progress == 1.0f; }
    uint64_t GetExpectedSize() override { return 0; }

    static inline std::atomic<int> live{0};

private:
    std::string m_Url;
    std::recursive_mutex m_Lock;
    std::vector<uint8_t> m_Bytes;
    std::atomic<float> m_Progress{0.0f};
};
