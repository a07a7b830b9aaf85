/*
 * Routes the sound kit's memory and file requests to the engine's allocator and file layer.
 * Allocate, reallocate and free derive a block's label from the kit's memory type in the same way.
 * Open gives the kit a FileAccessor as its opaque handle, read and seek cast it back, and close
 * destroys it, so a handle is dead after close whatever the result.
 */
#include "Runtime/Audio/SoundKitCallbacks.h"

#include <new>

#include "Runtime/Files/VFS/FileAccessor.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
constexpr size_t kSoundKitAlignment = 16;

FileAccessor* AccessorOf(void* handle)
{
    return static_cast<FileAccessor*>(handle);
}
} // namespace

MemLabelIdentifier SoundKitMemoryLabel(unsigned memoryType)
{
    // Bits above the low 16 are dropped first, so types that differ only there share a label.
    switch (memoryType & 0xFFFF)
    {
        case ksound::MEMORY_STREAM_FILE:
        case ksound::MEMORY_STREAM_DECODE:
            return kMemFMODStream;
        case ksound::MEMORY_SAMPLEDATA:
            return kMemFMODSample;
        case ksound::MEMORY_DSP_BUFFER:
            return kMemFMODExtraDSP;
        default:
            return kMemFMOD;
    }
}

void* SoundKitAllocate(unsigned size, unsigned type, const char*)
{
    return AllocateMemory(size, kSoundKitAlignment, SoundKitMemoryLabel(type), 0, __FILE__, __LINE__);
}

void* SoundKitReallocate(void* block, unsigned size, unsigned type, const char*)
{
    return ReallocateMemory(block, size, kSoundKitAlignment, SoundKitMemoryLabel(type), 0, __FILE__, __LINE__);
}

void SoundKitFree(void* block, unsigned type, const char*)
{
    FreeMemory(block, SoundKitMemoryLabel(type));
}

ksound::Result SoundKitFileOpen(const char* name, int, unsigned* fileSize, void** handle, void**)
{
    void* memory = AllocateMemory(sizeof(FileAccessor), alignof(FileAccessor), kMemAudio,
                                  kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (!memory)
        return ksound::ERR_MEMORY;
    auto* accessor = new (memory) FileAccessor();
    if (!accessor->Open(ToAbsoluteFilePath(name).c_str(), kFileModeRead, 0))
    {
        // The accessor was built in memory taken under kMemAudio, so a failed open destroys it
        // under that label and leaves both outputs unwritten.
        KYVEX_DELETE(accessor, kMemAudio);
        return ksound::ERR_FILE_NOTFOUND;
    }
    *fileSize = unsigned(accessor->Size());
    *handle = accessor;
    return ksound::OK;
}

ksound::Result SoundKitFileClose(void* handle, void*)
{
    if (!handle)
        return ksound::ERR_FILE_BAD;
    FileAccessor* accessor = AccessorOf(handle);
    const bool closed = accessor->Close();
    KYVEX_DELETE(accessor, kMemAudio);
    return closed ? ksound::OK : ksound::ERR_FILE_BAD;
}

ksound::Result SoundKitFileRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void*)
{
    if (!handle)
        return ksound::ERR_INTERNAL;
    uint64_t read = 0;
    const bool readOK = AccessorOf(handle)->Read(size, buffer, &read);
    *bytesRead = unsigned(read);
    if (!readOK)
        return ksound::ERR_FILE_BAD;
    // A short read counts as end of file: asking for 4096 bytes with 1000 left sets bytesRead to
    // 1000 and returns ERR_FILE_EOF.
    return read < size ? ksound::ERR_FILE_EOF : ksound::OK;
}

ksound::Result SoundKitFileSeek(void* handle, unsigned position, void*)
{
    if (!handle)
        return ksound::ERR_INTERNAL;
    return AccessorOf(handle)->Seek(int64_t(position), kFileOriginBegin) ? ksound::OK : ksound::ERR_FILE_BAD;
}
