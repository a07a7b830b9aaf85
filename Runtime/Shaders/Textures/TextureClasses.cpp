/*
 * Connects the texture classes to the object model and to engine start-up. RegisterTextureModule
 * puts RegisterTextureClasses on the registerClasses list, so the classes are entered when that
 * list runs and not during the module's own set-up.
 */
#include "Runtime/Shaders/Textures/TextureClasses.h"

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/Texture3D.h"

void RegisterTextureClasses()
{
  // Texture goes in ahead of the classes built on it. Besides RenderTexture it is the only one
  // here with start-up and clean-up hooks; the others pass null.
  RegisterClassCallbacks(Texture::kClassID, Texture::RegisterClass, Texture::InitializeClass, nullptr,
                         Texture::CleanupClass);
  RegisterClassCallbacks(Texture2D::kClassID, Texture2D::RegisterClass, nullptr, nullptr, nullptr);
  RegisterClassCallbacks(Cubemap::kClassID, Cubemap::RegisterClass, nullptr, nullptr, nullptr);
  RegisterClassCallbacks(Texture3D::kClassID, Texture3D::RegisterClass, nullptr, nullptr, nullptr);
  RegisterClassCallbacks(SparseTexture::kClassID, SparseTexture::RegisterClass, nullptr, nullptr, nullptr);
  RegisterClassCallbacks(RenderTexture::kClassID, RenderTexture::RegisterClass, RenderTexture::InitializeClass, nullptr,
                         RenderTexture::CleanupClass);
}

void RegisterTextureModule()
{
  GetModuleLifecycleCallbacks().registerClasses.Register(RegisterTextureClasses);
  InstallRenderTexturePoolServices();
  SetPreloadTextureUpload(Texture2D::UploadPendingTextures);
  // Queued, not called, because this function runs before engine start-up and the built-in
  // textures wait for the graphics stage.
  GlobalCallbacks::Get().lists[GlobalCallbacks::kInitializedEngineGraphics].Register(InitializeBuiltinTextures);
}
