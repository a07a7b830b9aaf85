#include "Runtime/CloudWebServices/FileStore/RestFileDownloader.h"

#include "Runtime/Files/VFS/FileAccessor.h"
#include "Runtime/Files/VFS/FileFunctions.h"

namespace KyvexEngine::CloudWebService
{
namespace
{
// The exclude-from-backup bit of SetFileFlags.
constexpr int kBackupFlags = 10;
}

RestFileDownloader::RestFileDownloader() = default;

RestFileDownloader::~RestFileDownloader()
{
    CloseFile(false);
}

bool RestFileDownloader::SetFilePath(const std::string& path)
{
    if (m_PathSet)
        CloseFile(false);
    m_BytesWritten = 0;
    m_Path = path;
    if (!CreateFileIfMissing(path))
        return false;
    m_PathSet = true;
    return true;
}

size_t RestFileDownloader::OnData(const void* data, size_t length)
{
    if (m_OpenFailed || !m_PathSet)
        return 0;
    if (!m_FileOpen)
    {
        m_File = std::make_unique<FileAccessor>();
        m_FileOpen = m_File->Open(TemporaryPath().c_str(), kFileModeWrite, 0);
        if (!m_FileOpen)
        {
            m_File.reset();
            m_OpenFailed = true;
            return 0;
        }
        SetFileFlags(TemporaryPath(), kBackupFlags, kBackupFlags);
        m_WriteFailed = false;
    }
    uint64_t written = 0;
    if (!m_File->Write(length, data, &written) || written != length)
        m_WriteFailed = true;
    m_BytesWritten += written;
    return size_t(written);
}

bool RestFileDownloader::CloseFile(bool keep)
{
    if (!m_FileOpen)
        return !(keep && (m_OpenFailed || m_WriteFailed));
    m_FileOpen = false;
    const bool closed = m_File->Close();
    m_File.reset();
    const std::string temporary = TemporaryPath();
    if (keep && closed && !m_WriteFailed && MoveReplaceFile(temporary, m_Path))
        return true;
    DeleteIfExists(temporary, false);
    return false;
}

void RestFileDownloader::OnSuccess()
{
    if (m_PathSet)
        CloseFile(true);
    RestDownloader::OnSuccess();
}

void RestFileDownloader::OnFailure()
{
    if (m_PathSet)
        CloseFile(false);
    RestDownloader::OnFailure();
}
}
