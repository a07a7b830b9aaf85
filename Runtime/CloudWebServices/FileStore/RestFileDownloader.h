#pragma once
// RestFileDownloader: the receiving side of a request whose body becomes a
// file, also used on its own to write a file of a service folder.
//
// The bytes never go into the target in place: they are written to a
// temporary file beside it ("<target>.tmp"), which replaces the target only
// once everything was written and closed (on a successful answer, or when
// the owner keeps the file with CloseFile(true)). A write that fails or
// stops half-way, a failed answer and a downloader destroyed before its
// end leave the target's old content as it was and delete the temporary
// file.
//
// Threading: used on one thread at a time (downloads on the main thread,
// which polls their requests).
// Ownership: owns its open file.
#include <cstdint>
#include <memory>
#include <string>

#include "Runtime/CloudWebServices/Rest/RestDownloader.h"

class FileAccessor;

namespace KyvexEngine::CloudWebService
{
class RestFileDownloader : public RestDownloader
{
public:
    RestFileDownloader();
    ~RestFileDownloader() override;
    RestFileDownloader(const RestFileDownloader&) = delete;
    RestFileDownloader& operator=(const RestFileDownloader&) = delete;

    // Opens the temporary file on the first bytes (flagged to stay out of
    // backups) and writes them; answers the count written, 0 once opening
    // failed.
    size_t OnData(const void* data, size_t length) override;
    void SetOwner(void* owner) override { m_Owner = owner; }
    // The bytes received become the file.
    void OnSuccess() override;
    // The target is left as it was.
    void OnFailure() override;

    // Sets the target, creating it (empty) when it is missing; false when it
    // is a directory or cannot be created. A file still open is dropped.
    virtual bool SetFilePath(const std::string& path);
    // Ends the write: with keep, the bytes written since the file opened
    // replace the target's content. True when the target holds them (or
    // nothing was open); false, and the target untouched, when a write or
    // the replacement failed or keep is false.
    bool CloseFile(bool keep);

    const std::string& GetPath() const { return m_Path; }
    uint64_t GetBytesWritten() const { return m_BytesWritten; }
    void* GetOwner() const { return m_Owner; }

private:
    std::string TemporaryPath() const { return m_Path + ".tmp"; }

    bool m_PathSet = false;
    bool m_FileOpen = false;
    bool m_OpenFailed = false; // no further writes are tried
    bool m_WriteFailed = false;
    std::string m_Path;
    std::unique_ptr<FileAccessor> m_File; // over the temporary file
    uint64_t m_BytesWritten = 0;
    void* m_Owner = nullptr;
};
}
