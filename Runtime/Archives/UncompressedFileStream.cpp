/*
 * Copies stored payload straight into the bundle's files through m_Writer. SetExpectedLength has
 * to come before the first Process, since it decides the bound every write is held to; Finish then
 * asks the writer whether everything arrived.
 */
#include "Runtime/Archives/UncompressedFileStream.h"

#include <algorithm>

#include "Runtime/Archives/ArchiveLimits.h"
#include "Runtime/Archives/CompressedFileStream.h"
#include "Runtime/Files/Memory/MemoryFileSystem.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

void UncompressedFileStream::SetExpectedLength(uint32_t completeFileSize, uint32_t headerSize)
{
    m_TotalKnown = completeFileSize != 0;
    // The recorded size includes the header: 405,200 with a 200-byte header leaves 405,000. A size
    // below the header's wraps to nearly 4 GiB, which the limit check below turns into an error.
    m_TotalSize = m_TotalKnown ? uint32_t(completeFileSize - headerSize) : 0;
    if (m_TotalSize > GetStreamedArchiveLimits().maxPayloadSize)
        SetError(PayloadLimitText(m_TotalSize));
}

uint64_t UncompressedFileStream::GetTotalSize() const
{
    return m_TotalKnown ? m_TotalSize : GetProcessedSize();
}

uint64_t UncompressedFileStream::PayloadBound() const
{
    // Without a recorded size GetTotalSize equals what has been processed, which would leave no
    // room for the next piece, so the limit serves as the bound.
    return m_TotalKnown ? m_TotalSize : GetStreamedArchiveLimits().maxPayloadSize;
}

void UncompressedFileStream::Process(const uint8_t* bytes, size_t length)
{
    if (m_Aborted || HasError())
        return;
    const uint64_t processed = GetProcessedSize();
    const uint64_t limit = GetStreamedArchiveLimits().maxPayloadSize;
    // A recorded size was already held to the limit in SetExpectedLength; an unrecorded one can
    // only be checked as bytes arrive.
    if (!m_TotalKnown && processed + length > limit)
    {
        SetError(PayloadLimitText(processed + length));
        return;
    }
    if (processed > PayloadBound())
    {
        ErrorString(FormatArchiveText("Processing more than expected, %d < %d", static_cast<int>(PayloadBound()),
                                      static_cast<int>(processed)));
        return;
    }
    for (size_t offset = 0; offset < length && !HasError() && !StopRequested();)
    {
        const size_t piece = std::min(length - offset, kArchiveOutputBlockSize);
        Write(bytes + offset, piece);
        // Write takes its position from this count, so it may only advance after the piece is
        // written.
        m_ProcessedSize.fetch_add(piece, std::memory_order_acq_rel);
        offset += piece;
    }
}

void UncompressedFileStream::Write(const uint8_t* bytes, size_t length)
{
    m_Writer.Write(GetProcessedSize(), bytes, length, PayloadBound());
}

void UncompressedFileStream::Finish()
{
    if (!m_Aborted && m_Writer.CheckComplete())
        CompleteCache();
}

bool UncompressedFileStream::PrepareFolder(std::string& folder)
{
    return PrepareMemoryArchiveFolder(*this, folder);
}

bool UncompressedFileStream::CreateMemoryFile(const std::string& path, uint64_t size)
{
    // An empty file is made when it is opened for writing.
    if (size == 0)
        return true;
    MemoryFileSystem* memory = GetFileSystem()->MountMemoryFileSystem();
    void* buffer = KYVEX_MALLOC_NULL(kMemFile, size);
    if (!buffer)
        return false;
    return memory->SetFileData(path.c_str(), buffer, size, true);
}
