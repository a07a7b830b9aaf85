/*
 * Builds and queries a block as an entry array plus one float array that the entries index by
 * offset. Add calls append to both; set calls look for the first entry of the name, then append or
 * overwrite in place, after taking a private copy if the block is a view. Neither kind updates the
 * hash, so ComputeHash has to follow the last change.
 */
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"

#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Color/GammaConversion.h"

void ShaderPropertyBlock::Clear()
{
  ReleaseView();
  m_Entries.clear();
  m_Values.clear();
  m_Hash = EmptyHash();
}

void ShaderPropertyBlock::MakeOwned()
{
  if (!IsView())
    return;
  // Assign releases the view before it copies, so the pointers and counts are read out first.
  const Entry* entries = m_ViewEntries;
  const float* values = m_ViewValues;
  const size_t entryCount = m_ViewEntryCount, valueCount = m_ViewValueCount;
  Assign(entries, entryCount, values, valueCount);
}

void ShaderPropertyBlock::AddProperty(int32_t nameID, const float* values, int rows, int columns, int count)
{
  MakeOwned();
  const size_t words = size_t(rows) * size_t(columns) * size_t(count);
  if (m_Entries.size() == m_Entries.capacity())
    m_Entries.reserve(std::max<size_t>(1, m_Entries.capacity() * 2));
  // The offset is the value count before the append: a vector added after a single float starts at
  // word 1.
  m_Entries.push_back({nameID, uint8_t(rows), uint8_t(columns), 0, uint32_t(count), uint32_t(m_Values.size())});
  m_Values.reserve(m_Values.size() + words);
  m_Values.insert(m_Values.end(), values, values + words);
}

void ShaderPropertyBlock::AddColor(int32_t nameID, const float color[4])
{
  float value[4] = {color[0], color[1], color[2], color[3]};
  if (IsLinearColorSpace())
    GammaToLinearRGB(value);
  AddVector(nameID, value);
}

void ShaderPropertyBlock::AddTexture(int32_t nameID, uint32_t textureID, int dimension)
{
  float word;
  // The ID's bits go into the float word unchanged; a conversion to float would round IDs above
  // 2^24.
  std::memcpy(&word, &textureID, sizeof(word));
  AddProperty(nameID, &word, 1, 1, 1);
  m_Entries.back().textureDimension = uint8_t(dimension);
}

int ShaderPropertyBlock::FindFirst(int32_t nameID) const
{
  const Entry* entries = GetEntryData();
  for (size_t i = 0, count = GetEntryCount(); i < count; ++i)
    if (entries[i].nameID == nameID)
      return int(i);
  return -1;
}

ShaderPropertyBlock::Entry* ShaderPropertyBlock::CheckedEntry(int32_t nameID, int rows, int columns)
{
  const int index = FindFirst(nameID);
  if (index < 0)
    return nullptr;
  // The copy keeps the entry order, so the index found in a view still holds, but a pointer taken
  // before this call would not.
  MakeOwned();
  Entry& entry = m_Entries[size_t(index)];
  if (entry.rows != rows || entry.columns != columns || entry.count != 1)
  {
    ErrorString(kShapeMismatchMessage);
    return nullptr;
  }
  return &entry;
}

void ShaderPropertyBlock::SetComponent(int32_t nameID, int columns, int component, float value)
{
  if (FindFirst(nameID) < 0)
  {
    // A missing property is created with zeros elsewhere: component 2 set to 5 in four columns
    // stores 0, 0, 5, 0.
    float values[4] = {0, 0, 0, 0};
    values[component] = value;
    AddProperty(nameID, values, 1, columns, 1);
    return;
  }
  if (Entry* entry = CheckedEntry(nameID, 1, columns))
    m_Values[entry->offset + size_t(component)] = value;
}

void ShaderPropertyBlock::SetColorComponent(int32_t nameID, int columns, int component, float value)
{
  // Component 3, alpha, is stored as given.
  if (component < 3 && IsLinearColorSpace())
    value = GammaToLinear(value);
  SetComponent(nameID, columns, component, value);
}

void ShaderPropertyBlock::SetVector(int32_t nameID, const float value[4])
{
  if (FindFirst(nameID) < 0)
    AddVector(nameID, value);
  else if (Entry* entry = CheckedEntry(nameID, 1, 4))
    std::memcpy(m_Values.data() + entry->offset, value, 4 * sizeof(float));
}

void ShaderPropertyBlock::SetTexture(int32_t nameID, int dimension, uint32_t textureID)
{
  if (FindFirst(nameID) < 0)
    AddTexture(nameID, textureID, dimension);
  else if (Entry* entry = CheckedEntry(nameID, 1, 1))
  {
    std::memcpy(m_Values.data() + entry->offset, &textureID, sizeof(textureID));
    entry->textureDimension = uint8_t(dimension);
  }
}

const float* ShaderPropertyBlock::FindValues(int32_t nameID, int rows, int columns) const
{
  const Entry* entries = GetEntryData();
  // Unlike the set operations, the search goes on past an entry of the same name with another
  // shape.
  for (size_t i = 0, count = GetEntryCount(); i < count; ++i)
    if (entries[i].nameID == nameID && entries[i].rows == rows && entries[i].columns == columns)
      return GetValues(entries[i]);
  return nullptr;
}

bool ShaderPropertyBlock::GetColor(int32_t nameID, float color[4]) const
{
  const float* values = GetVector(nameID);
  if (values == nullptr)
    return false;
  std::memcpy(color, values, 4 * sizeof(float));
  if (IsLinearColorSpace())
    LinearToGammaRGB(color);
  return true;
}

void ShaderPropertyBlock::CopyFrom(const ShaderPropertyBlock& other)
{
  if (&other == this)
    return;
  CopyArrays(other);
  // The copy constructor and assignment take over the stored hash; here it is computed afresh, so
  // a stale one in the source does not carry over.
  ComputeHash();
}

uint32_t ShaderPropertyBlock::ComputeHash()
{
  m_Hash = MurmurHash2(GetValueData(), GetValueCount() * sizeof(float), kHashSeed);
  return m_Hash;
}
