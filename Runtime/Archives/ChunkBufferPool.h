#pragma once
// The free-buffer pool of the streamed archives: chunk buffers of 128 KiB
// ("File" label, alignment 16) that finished chunks give back, at most 4 of
// them kept for the next download.
//
// Threading: any thread; the pool is under its own mutex.

#include <cstddef>
#include <cstdint>

constexpr size_t kArchiveChunkSize = 131072;
constexpr size_t kChunkBufferPoolMaximum = 4;

// The newest pooled buffer, or a new one.
uint8_t* TakeChunkBuffer();
// Pools the buffer, or frees it when the pool already holds its maximum.
void GiveBackChunkBuffer(uint8_t* buffer);
size_t GetPooledChunkBufferCount();
// Frees every pooled buffer (engine clean-up).
void FreePooledChunkBuffers();
