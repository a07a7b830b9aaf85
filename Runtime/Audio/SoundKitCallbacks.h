#pragma once
// What the audio manager hands the sound kit at start-up: its memory goes
// through the engine's memory manager (labelled by what each block is for),
// and its files are opened through the engine's file systems.
//
// Threading: the memory callbacks run on any kit thread (the memory manager
// is thread-safe); the file callbacks on the kit's loading and stream
// threads, each handle used by one thread at a time.

#include "Kits/Sound/Types.h"
#include "Runtime/Foundation/Memory/MemoryLabels.h"

// The label of a kit block of this memory type.
MemLabelIdentifier SoundKitMemoryLabel(unsigned memoryType);

void* SoundKitAllocate(unsigned size, unsigned type, const char* source);
void* SoundKitReallocate(void* block, unsigned size, unsigned type, const char* source);
void SoundKitFree(void* block, unsigned type, const char* source);

ksound::Result SoundKitFileOpen(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
ksound::Result SoundKitFileClose(void* handle, void* userData);
ksound::Result SoundKitFileRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData);
ksound::Result SoundKitFileSeek(void* handle, unsigned position, void* userData);
