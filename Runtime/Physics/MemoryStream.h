#pragma once
// An in-memory byte stream that carries cooked collision meshes: the kit's
// output stream (cooking writes into a stream that owns and grows its
// buffer) and its input data (kit meshes are read from a stream that wraps
// bytes it does not own). Reads never pass what was written, or the
// wrapped size, so unwritten bytes are never handed out.
// Threading: one thread per stream. Memory: the "Physics" label, 16-byte
// alignment.
#include <cstdint>

#include "Kits/Physics3D/CollisionMesh.h"

class MemoryStream : public physics3d::OutputStream, public physics3d::InputData
{
public:
    // Without a buffer: an empty stream owning `size` bytes of room. With
    // one: a read-only view of `size` bytes (the caller keeps them alive).
    MemoryStream(const void* buffer, uint32_t size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Appends (owning streams only; a view takes nothing and answers 0).
    // Full: grows by 4096 bytes for writes up to 4096, else by twice the write.
    uint32_t write(const void* source, uint32_t count) override;
    // Copies up to count bytes from the read position; answers how many.
    uint32_t read(void* destination, uint32_t count) override;
    // What can be read in all: the written length, or the wrapped size.
    uint32_t getLength() const override { return m_OwnsBuffer ? m_WrittenLength : m_Capacity; }

    const uint8_t* GetData() const { return m_Buffer; }
    uint32_t GetWrittenLength() const { return m_WrittenLength; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }

private:
    bool m_OwnsBuffer;
    uint32_t m_ReadPosition = 0;
    uint32_t m_WrittenLength = 0;
    uint32_t m_Capacity;  // bytes of room; the data's size for a view
    uint8_t* m_Buffer;
};
