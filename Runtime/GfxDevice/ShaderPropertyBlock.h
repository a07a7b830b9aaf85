#pragma once
// ShaderPropertyBlock: per-draw overrides of shader properties (a renderer's
// own values, what command buffers, render loops and animation bindings set
// for one draw), handed to the device before a draw. Entries address
// properties by name ID: an interned property name, or a built-in vector's
// index with bit 30 set, or a built-in texture's index with bits 31 and 30
// set. The values of all entries share one contiguous word array, so a whole
// block is copied, hashed and sent to the device as two memory ranges.
// Entries are never merged: adding a name twice keeps both, and every lookup
// and set finds the first. The hash is only updated by ComputeHash, which
// owners call after filling the block.
//
// A block owns its arrays, or views arrays that belong to somebody else
// (InitAsView: the device worker adopts the command stream's bytes without
// copying); a view never frees or grows them, and a change to a viewed block
// first takes a private copy.
//
// Threading: one owner; the device worker reads copies through views.
// It lives with the graphics device, which reads blocks and builds them from
// its command stream; materials, renderers and command buffers fill them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Hash/MurmurHash.h"

constexpr int32_t kBuiltinVectorPropertyBit = 1 << 30;
constexpr int32_t kBuiltinTexturePropertyBits = int32_t(0xC0000000u);

class ShaderPropertyBlock
{
public:
  struct Entry
  {
    int32_t nameID;
    uint8_t rows;             // 1 for floats, vectors and textures, 4 for matrices
    uint8_t columns;          // 1 for floats and textures, 4 for vectors and matrices
    uint8_t textureDimension; // a texture entry's dimension, else 0
    uint32_t count;           // array length
    uint32_t offset;          // first value word
  };
  static_assert(sizeof(Entry) == 16);
  static constexpr uint32_t kHashSeed = 0x9747B28Cu;
  static constexpr const char* kShapeMismatchMessage = "The material property is different from already stored property.";

  ShaderPropertyBlock() : m_Hash(EmptyHash()) {}
  ShaderPropertyBlock(const ShaderPropertyBlock& other) : m_Hash(other.m_Hash) { CopyArrays(other); }
  ShaderPropertyBlock& operator=(const ShaderPropertyBlock& other)
  {
    if (&other != this)
    {
      CopyArrays(other);
      m_Hash = other.m_Hash;
    }
    return *this;
  }
  ~ShaderPropertyBlock() = default;

  void Clear();
  bool IsEmpty() const { return GetEntryCount() == 0; }
  bool IsView() const { return m_ViewEntries != nullptr; }
  size_t GetEntryCount() const { return IsView() ? m_ViewEntryCount : m_Entries.size(); }
  const Entry& GetEntry(size_t index) const { return GetEntryData()[index]; }
  const float* GetValues(const Entry& entry) const { return GetValueData() + entry.offset; }
  const Entry* GetEntryData() const { return IsView() ? m_ViewEntries : m_Entries.data(); }
  const float* GetValueData() const { return IsView() ? m_ViewValues : m_Values.data(); }
  size_t GetValueCount() const { return IsView() ? m_ViewValueCount : m_Values.size(); }

  // Copies the two arrays (the hash is left for ComputeHash).
  void Assign(const Entry* entries, size_t entryCount, const float* values, size_t valueCount)
  {
    ReleaseView();
    m_Entries.assign(entries, entries + entryCount);
    m_Values.assign(values, values + valueCount);
  }
  // Adopts the caller's arrays without copying; they must outlive the block
  // (or its next change). Hash 0.
  void InitAsView(const Entry* entries, size_t entryCount, const float* values, size_t valueCount)
  {
    std::vector<Entry>().swap(m_Entries);
    std::vector<float>().swap(m_Values);
    m_ViewEntries = entries;
    m_ViewEntryCount = entryCount;
    m_ViewValues = values;
    m_ViewValueCount = valueCount;
    m_Hash = 0;
  }

  // Appends an entry and copies rows x columns x count words.
  void AddProperty(int32_t nameID, const float* values, int rows, int columns, int count);
  void AddFloat(int32_t nameID, float value) { AddProperty(nameID, &value, 1, 1, 1); }
  void AddVector(int32_t nameID, const float value[4]) { AddProperty(nameID, value, 1, 4, 1); }
  // In linear colour space red, green and blue are converted to linear.
  void AddColor(int32_t nameID, const float color[4]);
  void AddMatrix(int32_t nameID, const float value[16]) { AddProperty(nameID, value, 4, 4, 1); }
  void AddTexture(int32_t nameID, uint32_t textureID, int dimension);

  // The set operations change the first entry of the name, which must have
  // the shape given (else the error is logged and nothing changes), or
  // append one.
  void SetFloat(int32_t nameID, float value) { SetComponent(nameID, 1, 0, value); }
  void SetComponent(int32_t nameID, int columns, int component, float value);
  void SetColorComponent(int32_t nameID, int columns, int component, float value);
  void SetVector(int32_t nameID, const float value[4]);
  void SetTexture(int32_t nameID, int dimension, uint32_t textureID);

  // The values of the first entry of the name and shape (count not
  // compared), or null.
  const float* FindValues(int32_t nameID, int rows, int columns) const;
  const float* GetFloat(int32_t nameID) const { return FindValues(nameID, 1, 1); }
  const float* GetVector(int32_t nameID) const { return FindValues(nameID, 1, 4); }
  // False when there is no vector of the name; converted back to gamma in
  // linear colour space.
  bool GetColor(int32_t nameID, float color[4]) const;

  void CopyFrom(const ShaderPropertyBlock& other);
  // MurmurHash2 of the value words; stored and returned.
  uint32_t ComputeHash();
  uint32_t GetHash() const { return m_Hash; }
  // For owners that keep the hash themselves (a block of zeros that stands
  // for no values carries the empty hash).
  void SetHash(uint32_t hash) { m_Hash = hash; }
  // The hash over zero bytes: a block with it holds no values.
  static uint32_t EmptyHash()
  {
    static const uint32_t hash = MurmurHash2(nullptr, 0, kHashSeed);
    return hash;
  }

private:
  void ReleaseView() { m_ViewEntries = nullptr, m_ViewValues = nullptr, m_ViewEntryCount = m_ViewValueCount = 0; }
  void CopyArrays(const ShaderPropertyBlock& other)
  {
    ReleaseView();
    m_Entries.assign(other.GetEntryData(), other.GetEntryData() + other.GetEntryCount());
    m_Values.assign(other.GetValueData(), other.GetValueData() + other.GetValueCount());
  }
  // A viewed block takes a private copy before it changes.
  void MakeOwned();
  int FindFirst(int32_t nameID) const;
  Entry* CheckedEntry(int32_t nameID, int rows, int columns);

  std::vector<Entry> m_Entries;
  std::vector<float> m_Values;
  const Entry* m_ViewEntries = nullptr;
  size_t m_ViewEntryCount = 0;
  const float* m_ViewValues = nullptr;
  size_t m_ViewValueCount = 0;
  uint32_t m_Hash;
};
