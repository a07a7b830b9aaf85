#pragma once
// The allocator every LZMA decoder of a streamed archive uses. Requests of
// exactly 8 MiB (the usual dictionary) are served from one shared block,
// made on first use and kept until engine clean-up, so that archive after
// archive reuses it; while one decoder holds it, the next gets an ordinary
// allocation. Everything is allocated under the "File" label, alignment 16.
//
// Threading: any thread; the shared block's in-use flag is under a mutex.

#include <cstddef>

#include <lzma.h>

constexpr size_t kLzmaSharedBlockSize = 8388608;

const lzma_allocator* GetLzmaAllocator();
void* LzmaAllocate(size_t size);
void LzmaFree(void* pointer);
// Frees the shared block (engine clean-up); it must not be in use.
void ReleaseLzmaSharedBlock();
