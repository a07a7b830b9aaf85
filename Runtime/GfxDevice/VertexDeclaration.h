#pragma once
// A device's vertex declaration: the eight channel descriptors (Vertex,
// Normal, Color, TexCoord, TexCoord1..3, Tangent) of one vertex layout, and
// the cache that keeps one declaration per distinct 32-byte description.
// Devices derive both to add what their API needs.
//
// Threading: the device's thread. Ownership: the cache owns its declarations;
// callers keep plain pointers for the device's lifetime.
#include <array>
#include <cstring>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexDeclaration
{
public:
  explicit VertexDeclaration(const ChannelInfo (&channels)[kVertexChannelCount])
  {
    std::memcpy(m_Channels, channels, sizeof(m_Channels));
  }
  virtual ~VertexDeclaration() = default;
  const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }

private:
  ChannelInfo m_Channels[kVertexChannelCount];
};

class VertexDeclarationCache
{
public:
  virtual ~VertexDeclarationCache() = default;
  // The declaration of the description, created on first request.
  VertexDeclaration* GetVertexDecl(const ChannelInfo (&channels)[kVertexChannelCount]);
  // Destroys every declaration.
  void Clear();
  size_t GetCount() const { return m_Declarations.size(); }

protected:
  virtual VertexDeclaration* CreateVertexDeclaration(const ChannelInfo (&channels)[kVertexChannelCount]) = 0;
  virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
  using Key = std::array<uint8_t, sizeof(ChannelInfo) * kVertexChannelCount>;
  std::map<Key, VertexDeclaration*> m_Declarations;  // keys compare as bytes
};
