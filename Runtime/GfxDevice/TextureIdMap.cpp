/*
 * Keeps texture pointers by ID in one heap-allocated map, which Initialize creates, Cleanup frees
 * and the other functions reach through a shared global pointer.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <map>

namespace
{
std::map<TextureID, Texture*>* gTextures = nullptr;
}

namespace TextureIdMap
{
void Initialize()
{
  if (gTextures == nullptr)
    gTextures = new std::map<TextureID, Texture*>();
}

void Cleanup()
{
  delete gTextures;
  // Null again, so later calls see no map and Initialize can build another.
  gTextures = nullptr;
}

void Update(TextureID id, Texture* texture)
{
  if (gTextures != nullptr)
    (*gTextures)[id] = texture;
}

void Remove(TextureID id)
{
  if (gTextures != nullptr)
    gTextures->erase(id);
}

Texture* Query(TextureID id)
{
  if (gTextures == nullptr)
    return nullptr;
  const auto found = gTextures->find(id);
  return found == gTextures->end() ? nullptr : found->second;
}
} // namespace TextureIdMap
