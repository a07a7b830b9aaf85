/*
 * Looks declarations up by the raw bytes of their channels and leaves creating and destroying them
 * to the derived cache.
 */
#include "Runtime/GfxDevice/VertexDeclaration.h"

static_assert(sizeof(ChannelInfo) * kVertexChannelCount == 32, "a vertex description is 32 bytes");

VertexDeclaration* VertexDeclarationCache::GetVertexDecl(const ChannelInfo (&channels)[kVertexChannelCount])
{
  Key key;
  std::memcpy(key.data(), channels, key.size());
  // A miss inserts null, and the reference lets the new declaration fill that entry.
  VertexDeclaration*& declaration = m_Declarations[key];
  if (!declaration)
    declaration = CreateVertexDeclaration(channels);
  return declaration;
}

void VertexDeclarationCache::Clear()
{
  for (auto& [key, declaration] : m_Declarations)
    DestroyVertexDeclaration(declaration);
  m_Declarations.clear();
}
