/*
 * Brings the object model up in stages and takes it down again. Starting registers the classes
 * first, then initialises the registry, and only then runs the class init and post-init callbacks,
 * which need the registrations in place. The global property sheet and the mesh batching services
 * come last. Stopping clears the property sheet before it runs the class clean-up callbacks.
 */
#include "Runtime/UI/Tests/UITestRuntime.h"

#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderAssetModule.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"
#include "Runtime/UI/UIModule.h"

void StartUITestRuntime()
{
    Kyvex::GameObject::RegisterClass();
    Transform::RegisterClass();
    Mesh::RegisterClass();
    Kyvex::Material::RegisterClass();
    RegisterClassCallbacks(TextAsset::kClassID, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterShaderAssetClasses();
    RegisterTextureClasses();
    RegisterRendererClasses();
    RegisterCameraClasses();
    RegisterLightingClasses();
    RegisterObjectModelClasses();
    RegisterTransformClasses();
    // Must come before CallClassInitCallbacks, since the canvas class initialisation creates the
    // canvas manager.
    RegisterUIModuleClasses();
    InitializeClassRegistry();
    CreateMessageHandler();
    CallClassInitCallbacks();
    CallClassPostInitCallbacks();
    InitializeMessageForwarders();
    InitializeGlobalPropertySheet();
    InstallMeshRendererBatchingServices();  // the pixel tests draw meshes beside the canvases
}

void StopUITestRuntime()
{
    CleanupGlobalPropertySheet();
    // Reaches the canvas class clean-up, which ends the canvas manager's life.
    CallClassCleanupCallbacks();
}
