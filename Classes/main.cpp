// The player's entry point: starts the runtime; given a data folder, starts
// the engine on it, loads the global managers and the first level and says
// what it loaded; runs the requested number of frames; cleans up and exits 0.
//   kyvex-player [--data FOLDER] [--home FOLDER] [--frames N] [--survey-endpoint URL] [--rendering-api N]
// Without --data the runtime runs empty frames. With data the graphics
// device is created for the rendering API (2 OpenGL ES 2, 3 OpenGL ES 3, the
// default; 4 Metal, which this platform lacks) before the engine's graphics
// start. Each frame is preceded by a
// turn of the host's main run loop (queued host work and downloads). The
// hardware survey is sent only to an endpoint given with --survey-endpoint. A failed start-up step
// prints its own message, then the host's line, and exits 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Classes/EngineModules.h"
#include "Classes/GraphicsHost.h"
#include "Classes/Input/GameControllers.h"
#include "Classes/Input/MotionSensors.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Files/Host/HostFolders.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/ScriptingStartup.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/Scene/SceneManager.h"
#include "Runtime/Platform/Engine/Input/TouchInput.h"
#include "Runtime/Platform/Engine/Survey/HardwareSurvey.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/RuntimeInitialize.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
constexpr int kDefaultFrames = 1;
constexpr const char* kUsage =
    "Usage: kyvex-player [--data FOLDER] [--home FOLDER] [--frames N] [--survey-endpoint URL] [--rendering-api N]\n";
constexpr int kDefaultRenderingAPI = 3;

struct Options
{
    int frames = kDefaultFrames;
    std::string dataFolder;  // empty: no data, empty frames
    std::string homeFolder;  // empty: the "-home" switch or none
    std::string surveyEndpoint;  // empty: no hardware survey
    int renderingAPI = kDefaultRenderingAPI;
};

bool ParseCount(const char* option, const char* text, long limit, int* count)
{
    char* end = nullptr;
    long value = text ? std::strtol(text, &end, 10) : -1;
    if (end == nullptr || end == text || *end != '\0' || value < 0 || value > limit)
    {
        std::fprintf(stderr, "%s needs a count between 0 and %ld\n", option, limit);
        return false;
    }
    *count = static_cast<int>(value);
    return true;
}

// Answers false (after printing why) for an unusable command line.
bool ParseOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool known = true;
        if (std::strcmp(argv[i], "--frames") == 0)
            known = ParseCount("--frames", value, 1000000, &options->frames);
        else if (std::strcmp(argv[i], "--rendering-api") == 0)
            known = ParseCount("--rendering-api", value, 100, &options->renderingAPI);
        else if (std::strcmp(argv[i], "--data") == 0 && value)
            options->dataFolder = value;
        else if (std::strcmp(argv[i], "--home") == 0 && value)
            options->homeFolder = value;
        else if (std::strcmp(argv[i], "--survey-endpoint") == 0 && value)
            options->surveyEndpoint = value;
        else
        {
            std::fprintf(stderr, "Unknown or incomplete argument '%s'. %s", argv[i], kUsage);
            return false;
        }
        if (!known)
            return false;
        ++i;
    }
    return true;
}

// What a failed start-up step left is taken down as at a normal exit, so
// nothing is left running or allocated when the process ends.
[[noreturn]] void ExitWithStartupFailure(const char* hostMessage)
{
    ConsolePrintf("   %s\n", hostMessage);
    PlayerCleanup(true);
    RuntimeCleanup();
    std::exit(1);
}

int CountLoadedObjects(int classID)
{
    std::vector<int> ids;
    Object::FindInstanceIDsOfType(classID, ids, false);
    return int(ids.size());
}

void ReportLoadedLevel()
{
    const SceneManager& scenes = GetSceneManager();
    const BuildSettings* build = GetBuildSettingsPtr();
    ConsolePrintf("Loaded level %d \"%s\" of %d: %d game objects, %d transforms, %d managers\n",
                  scenes.GetLoadedLevel(), scenes.GetLoadedLevelName().c_str(), build ? build->GetLevelCount() : 0,
                  CountLoadedObjects(kClassID_GameObject), CountLoadedObjects(kClassID_Transform),
                  CountLoadedObjects(kClassID_GameManager));
}

// The host's start-up of the engine on a data folder; the folder holding it
// stands for the application bundle. The scripting runtime starts first,
// over the data folder's "Managed".
void StartEngine(const std::string& dataFolder, int renderingAPI)
{
    std::string data = std::filesystem::absolute(dataFolder).lexically_normal().string();
    if (data.size() > 1 && data.back() == '/')
        data.pop_back();
    std::string bundle = RemoveLastPathComponent(data);
    SetHostFolders(bundle, "");
    std::string managed = AppendPathComponent(data, "Managed");
    char emptyArgument[] = "";
    char* runtimeArguments[] = {emptyArgument};
    if (!InitializeScriptingRuntime(managed, managed, 1, runtimeArguments))
        ExitWithStartupFailure("QORNIX intialization failed");
    InstallEngineModules();
    if (!PlayerInitEngineNoGraphics(data, bundle))
        ExitWithStartupFailure("engine intialization failed");
    if (!StartGraphicsDevice(renderingAPI))
        ExitWithStartupFailure("gfx device intialization failed");
    if (!PlayerInitEngineGraphics())
        ExitWithStartupFailure("gfx intialization failed");
    StartMotionSensors();
    InitializeInputLayer();
    PlayerStartFirstScene();
    ReportLoadedLevel();
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options))
        return 2;

    LoadGameControllerFramework();
    RuntimeInitialize();
    SetupCommandLine(argc, argv);
    EnableHostFeatures();
    if (!options.homeFolder.empty())
        SetHostFolders("", options.homeFolder);
    MemoryManager& memory = GetMemoryManager();
    ConsolePrintf("Runtime initialised: memory manager with %d allocators, %d initialisers run\n",
                  memory.GetAllocatorCount(), GetInitCleanupEntryCount());

    SetHardwareSurveyEndpoint(options.surveyEndpoint);
    const bool withData = !options.dataFolder.empty();
    if (withData)
        StartEngine(options.dataFolder, options.renderingAPI);

    for (int frame = 0; frame < options.frames; ++frame)
    {
        hostos::RunLoop::main().runOnce(0);
        if (withData)
            UpdateInputForFrame();
        PlayerLoop();
    }
    ConsolePrintf("Ran %d frames\n", GetPlayerLoopFrameCount());

    if (withData)
    {
        PlayerCleanup(true);  // the scripting runtime shuts down within it
        ConsolePrintf("Engine cleaned up\n");
    }
    RuntimeCleanup();
    // The sensors stop once the engine is down: nothing reads them any more.
    ShutdownMotionSensors();
    ConsolePrintf("Runtime cleaned up\n");
    return 0;
}
