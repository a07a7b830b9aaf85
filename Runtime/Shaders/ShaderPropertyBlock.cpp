/*
 * Keeps property overrides as small entries that point into one shared float buffer. Adding or
 * setting a value changes only the two arrays, so the stored hash stays behind until ComputeHash
 * runs; Clear and CopyFrom leave it matching the contents.
 */
#include "Runtime/Shaders/ShaderPropertyBlock.h"

#include <cstring>

void ShaderPropertyBlock::Clear()
{
  m_Entries.clear();
  m_Values.clear();
  m_Hash = kInitialHash;
}

void ShaderPropertyBlock::Add(int32_t nameID, uint8_t columns, const float* value)
{
  // The offset is the buffer size before the insert, so the entry goes in first: a float followed
  // by a vector gets offsets 0 and 1.
  m_Entries.push_back({nameID, 1, columns, 0, 1, static_cast<uint32_t>(m_Values.size())});
  m_Values.insert(m_Values.end(), value, value + columns);
}

void ShaderPropertyBlock::AddFloat(int32_t nameID, float value) { Add(nameID, 1, &value); }

void ShaderPropertyBlock::AddVector(int32_t nameID, const float value[4]) { Add(nameID, 4, value); }

void ShaderPropertyBlock::SetVector(int32_t nameID, const float value[4])
{
  for (const Entry& entry : m_Entries)
  {
    if (entry.nameID == nameID && entry.columns == 4)
    {
      std::memcpy(m_Values.data() + entry.offset, value, 4 * sizeof(float));
      return;
    }
  }
  AddVector(nameID, value);
}

const float* ShaderPropertyBlock::FindVector(int32_t nameID) const
{
  // Runs backwards because a later entry overrides an earlier one; the decrement inside the test
  // lets the unsigned index stop after 0.
  for (size_t i = m_Entries.size(); i-- > 0;)
    if (m_Entries[i].nameID == nameID && m_Entries[i].columns == 4)
      return GetValues(m_Entries[i]);
  return nullptr;
}

void ShaderPropertyBlock::CopyFrom(const ShaderPropertyBlock& other)
{
  if (&other == this)
    return;
  m_Entries = other.m_Entries;
  m_Values = other.m_Values;
  // Recomputed instead of copied, since the hash stored in the other block may be older than its
  // values.
  ComputeHash();
}

uint32_t ShaderPropertyBlock::ComputeHash()
{
  // FNV-1a over the entries' names and the values' bits.
  uint32_t hash = kInitialHash;
  auto mix = [&hash](uint32_t word) {
    for (int i = 0; i < 4; ++i)
      hash = (hash ^ ((word >> (8 * i)) & 0xFF)) * 16777619u;
  };
  for (const Entry& entry : m_Entries)
    mix(static_cast<uint32_t>(entry.nameID));
  for (float value : m_Values)
  {
    uint32_t bits;
    // The bit pattern is hashed, so 0.0 and -0.0 give different hashes although they compare
    // equal.
    std::memcpy(&bits, &value, sizeof(bits));
    mix(bits);
  }
  m_Hash = hash;
  return hash;
}
