#pragma once
// File streams whose bundle files go into the download cache: they write
// into a fresh temporary cache folder (held by its "__lock") and, once every
// byte has arrived and the CRC has passed, move it into the item folder of
// the URL and version, replacing an older copy only then, and enter it into
// the cache's index. Without a usable cache they fail on the first chunk,
// and the archive falls back to an in-memory stream.
//
// Threading: see FileStream.

#include <string>

#include "Runtime/Archives/CompressedFileStream.h"
#include "Runtime/Archives/UncompressedFileStream.h"
#include "Runtime/DownloadCache/CacheVersion.h"

// The disk-cache steps both kinds share.
class DiskCacheTarget
{
public:
    DiskCacheTarget(const std::string& url, CacheVersion version) : m_URL(url), m_Version(version) {}
    bool PrepareFolder(FileStream& stream, uint64_t needed, std::string& folder);
    bool CompleteCache(FileStream& stream, ArchiveFileWriter& writer);

private:
    std::string m_URL;
    CacheVersion m_Version;
};

class CompressedFileStreamDiskCache : public CompressedFileStreamMemory
{
public:
    CompressedFileStreamDiskCache(const std::string& url, CacheVersion version) : m_Target(url, version) {}
    FileStreamKind GetKind() const override { return kFileStreamCompressedDiskCache; }

protected:
    bool PrepareFolder(std::string& folder) override { return m_Target.PrepareFolder(*this, GetTotalSize(), folder); }
    bool CompleteCache() override { return m_Target.CompleteCache(*this, m_Writer); }

private:
    DiskCacheTarget m_Target;
};

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(const std::string& url, CacheVersion version) : m_Target(url, version) {}
    FileStreamKind GetKind() const override { return kFileStreamStoredDiskCache; }

protected:
    bool PrepareFolder(std::string& folder) override { return m_Target.PrepareFolder(*this, GetTotalSize(), folder); }
    bool CompleteCache() override { return m_Target.CompleteCache(*this, m_Writer); }
    bool CreatesMemoryFiles() const override { return false; }

private:
    DiskCacheTarget m_Target;
};
