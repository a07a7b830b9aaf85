/*
 * Hooks the sprite class into engine start-up: the module call only queues RegisterSpriteClasses,
 * which enters Sprite's callbacks when class registration runs.
 */
#include "Runtime/Sprites/SpriteClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Sprites/Sprite.h"

void RegisterSpriteClasses()
{
  RegisterClassCallbacks(Sprite::kClassID, Sprite::RegisterClass, Sprite::InitializeClass, nullptr,
                         Sprite::CleanupClass);
}

void RegisterSpriteModule() { GetModuleLifecycleCallbacks().registerClasses.Register(RegisterSpriteClasses); }
