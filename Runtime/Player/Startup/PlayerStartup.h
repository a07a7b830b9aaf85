#pragma once
// Player start-up and shutdown: brings the engine from a started runtime to
// a running first scene and back down, in a fixed order.
//
//   PlayerInitEngineNoGraphics(data folder, contents path)
//     requires "mainData" in the data folder, creates the persistent manager,
//     enters the data folder, registers the resource path remaps, runs
//     InitializeEngine, preloads the six start-up managers from "mainData"
//     and runs the engine-wide callback list 9.
//   InitializeEngine
//     main thread recorded; batch deleter started; classes registered and the
//     registry built; asynchronous read manager; message handler; manager
//     context class IDs; render-texture pool; module initialise callbacks;
//     screen manager; class init callbacks.
//   PlayerInitEngineGraphics
//     InitializeEngineGraphics (job scheduler, shader-state runtime, class
//     post-init callbacks, message forwarders, built-in resources and error
//     shader, always-included shaders, callback list 11), the GPU check, the
//     hardware survey, every other global manager from "mainData", the
//     shaders' time values.
//   PlayerStartFirstScene
//     level managers collected (created from code), the start-up script
//     methods that run before the first scene, then the start-up level:
//     "mainData" with "sharedassets0.assets", loaded synchronously, then
//     the start-up script methods that run after it.
//   PlayerCleanup
//     paused for the quit, the quit notice, callback list 17, the preload
//     manager goes, preferences written, CleanupEngine (device finished, all
//     objects, class and module clean-ups, render buffers and pool, shaders
//     and built-in resources, batch deleter, job scheduler, object model
//     tables, screen manager, logging state), scripting and input shut down,
//     the persistent manager and the survey released.
// Steps of subsystems above the player go through PlayerStartupServices and
// the module interface registry; an absent one is skipped.
//
// Every failed step prints its message to the console and answers false; the
// caller ends the process. The runtime (RuntimeInitialize) must be started
// first. Threading: main thread only.

#include <string>
#include <vector>

class Object;

// The file names of the start-up level and its shared assets.
extern const char* const kMainDataFile;          // "mainData"
extern const char* const kFirstSharedAssetsFile; // "sharedassets0.assets"
extern const char* const kEngineVersion;         // "5.2.1f1 (44735ea161b3)"

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& contentsPath);
// The built-in resource file of the contents path: its "Data/kyvex default resources".
std::string BuiltinResourcesFilePath(const std::string& contentsPath);
// Points the built-in resource names at the files of the contents path.
void PlayerSetupResourcePaths(const std::string& contentsPath);
bool InitializeEngine();
bool PlayerInitEngineGraphics();
// Once per process until CleanupEngineGraphics; a second call prints nothing.
bool InitializeEngineGraphics();
void PlayerStartFirstScene();
void PlayerLoadFirstLevel();

// Shutdown. forceQuit is always true in this program.
bool PlayerCleanup(bool forceQuit);
void CleanupEngine();
void CleanupEngineGraphics();
// Destroys every object: scene game objects with their messages first, then
// the rest without messages, the managers slot by slot, then what is left.
void CleanupAllObjects();

// The scene loader, once a loaded level is integrated: listeners of the
// level load, render-texture and device caches, the once-only messages, a
// managed collection, renderers, the physics manager, the after-load
// delayed calls and the quality level.
void AfterLevelLoaded();
// The build settings' name of the level loaded by index (whatever name it
// was loaded by), the name a level from an asset bundle was loaded by, else "".
std::string GetLoadedLevelName();
// Levels in the build.
int GetLevelCount();
// Keeps the object alive across the next level load.
void DontDestroyOnLoad(Object& object);

// Between InitializeEngine's class initialisation and CleanupEngine's class
// clean-up: the update lists and the class tables exist.
bool IsEngineInitialized();
bool IsEngineGraphicsInitialized();

// Registers every engine class this build links (the object model, the
// managers, the hierarchy components, and what the modules register).
void RegisterAllClasses();

// Appends the instance ID of every loaded game object that is neither
// stored in a file nor kept alive across loads (hide flag 4): the objects
// of the scene a replacing load takes down.
void CollectSceneGameObjectIDs(std::vector<int>& outIDs);
