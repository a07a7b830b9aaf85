#pragma once
// ShaderPropertyBlock: per-draw overrides of shader properties (a renderer's
// own values, the built-in values a render loop changed since the last
// draw), handed to the device before a draw. Entries address properties by
// name ID: an interned property name, or a built-in vector's index with
// bit 30 set, or a built-in texture's index with bits 31 and 30 set. Values
// live in one float buffer; the hash identifies the block's contents so
// that draws with equal blocks can share a pass set-up.
//
// Threading: plain data, owned by its holder.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kBuiltinVectorPropertyBit = 1 << 30;
constexpr int32_t kBuiltinTexturePropertyBits = int32_t(0xC0000000u);

class ShaderPropertyBlock
{
public:
  struct Entry
  {
    int32_t nameID;
    uint8_t rows, columns, textureDimension;
    uint16_t count;
    uint32_t offset; // first float in the value buffer
  };
  static constexpr uint32_t kInitialHash = 0x811C9DC5u;

  void Clear();
  bool IsEmpty() const { return m_Entries.empty(); }
  size_t GetEntryCount() const { return m_Entries.size(); }
  const Entry& GetEntry(size_t index) const { return m_Entries[index]; }
  const float* GetValues(const Entry& entry) const { return m_Values.data() + entry.offset; }
  // Appends a value (a later entry of the same name overrides an earlier one).
  void AddFloat(int32_t nameID, float value);
  void AddVector(int32_t nameID, const float value[4]);
  // Replaces the value of an entry of the name, or appends one.
  void SetVector(int32_t nameID, const float value[4]);
  // The last vector stored under the name, or null.
  const float* FindVector(int32_t nameID) const;
  void CopyFrom(const ShaderPropertyBlock& other);
  // The two arrays as they are (the threaded device carries them in its
  // command stream and rebuilds the block from them).
  const Entry* GetEntryData() const { return m_Entries.data(); }
  const float* GetValueData() const { return m_Values.data(); }
  size_t GetValueCount() const { return m_Values.size(); }
  // Header-only, since the graphics device (below this library) uses it; the
  // hash is left for ComputeHash.
  void Assign(const Entry* entries, size_t entryCount, const float* values, size_t valueCount)
  {
    m_Entries.assign(entries, entries + entryCount);
    m_Values.assign(values, values + valueCount);
  }
  uint32_t ComputeHash();
  uint32_t GetHash() const { return m_Hash; }

private:
  void Add(int32_t nameID, uint8_t columns, const float* value);

  std::vector<Entry> m_Entries;
  std::vector<float> m_Values;
  uint32_t m_Hash = kInitialHash;
};
