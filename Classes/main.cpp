// The player: runs an application bundle on the headless device.
//   kyvex-player (--app BUNDLE | --data FOLDER) [--home FOLDER] [--device PROFILE]
//                [--frames N | --realtime] [--events FILE] [--present-dir FOLDER]
//                [--survey-endpoint URL] [--rendering-api N] [--audio-wav FILE] [--frame-rate HZ]
//                [--camera-frames PATH] [engine arguments]
// The bundle holds the player's "Data" (with "Managed"); --data names a data
// folder directly (a folder not called "Data" is reached through a
// temporary bundle). Without --home the home is a temporary folder. With
// --frames N (default 1) the display link ticks N times after the --events
// script, game time advancing one display refresh a tick so that every run
// repeats, then the application resigns and terminates; --realtime plays
// the --events script on the wall clock and then runs until a script
// quits. --present-dir writes every
// presented frame as frame-NNNN.png into the folder (made if missing), and
// then --frames N counts frames: N are written after the script (N in all
// without one). The hardware survey goes only to an endpoint given with
// --survey-endpoint. --rendering-api replaces the build settings' preferred
// rendering APIs with one (2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal).
// --audio-wav writes the sound to a WAV file, mixed on game time.
// --frame-rate paces the ticks at most that many a second, as a display
// would (by default they run as fast as the frames do). --camera-frames
// names what the AR camera films: a folder of images (in name order) or a
// video file, one frame per engine frame, its last frame held when they run
// out. Unknown
// arguments starting with '-' and one dash are the engine's (-batchmode,
// -automated, ...). --help prints the usage, an option per line.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/App/HostSession.h"
#include "Classes/App/HostShell.h"
#include "Classes/App/KyvexAppController.h"
#include "Classes/App/EngineModules.h"
#include "Classes/Input/MotionSensors.h"
#include "Kits/Tracking/ScriptEntryPoints.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/PlatformEngine/Survey/HardwareSurvey.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"

namespace
{
constexpr const char* kUsage =
    "Usage: kyvex-player (--app BUNDLE | --data FOLDER) [--home FOLDER] [--device PROFILE] [--frames N | --realtime]\n"
    "                    [--events FILE] [--present-dir FOLDER] [--survey-endpoint URL] [--rendering-api N]"
    " [--audio-wav FILE] [--frame-rate HZ] [--camera-frames PATH]\n"
    "  --app BUNDLE          the application bundle to run (its Data folder holds mainData and Managed)\n"
    "  --data FOLDER         a data folder to run directly, in place of a bundle\n"
    "  --home FOLDER         the home folder (preferences, documents); default: a temporary one, removed at exit\n"
    "  --device PROFILE      a device profile file (\"key = value\" lines: model, idiom, screens); default 320 x 480\n"
    "  --frames N            display-link ticks to run after the --events script (default 1), then resign and\n"
    "                        quit; game time advances one display refresh (1/60 s) a tick, so every run\n"
    "                        repeats; with --present-dir, frames in place of ticks: the run goes on until N\n"
    "                        frames are written after the script (N in all without one; exit status 1 when\n"
    "                        the application stops presenting)\n"
    "  --realtime            run until a script quits, on the wall clock, in place of --frames\n"
    "  --events FILE         a script of touches, lifecycle steps, rotations, keyboard frames, screens and URLs\n"
    "  --present-dir FOLDER  write every presented frame there as frame-NNNN.png (the folder is made if missing)\n"
    "  --survey-endpoint URL send the hardware survey there (none is sent without it)\n"
    "  --rendering-api N     use this rendering API in place of the build settings' (2 OpenGL ES 2, 3 OpenGL ES 3,\n"
    "                        4 Metal)\n"
    "  --audio-wav FILE      write the sound to FILE (a 32-bit float WAV) in place of the null output, mixed on a\n"
    "                        clock that follows game time (with --frames, the host's timers and the cameras'\n"
    "                        frames too), so a run writes the same sound and sees the same frames each time\n"
    "  --frame-rate HZ       at most HZ display-link ticks a second (1 to 1000), as a display paces them;\n"
    "                        default: as fast as the frames run\n"
    "  --camera-frames PATH  what the AR camera films: a folder of images (played in name order) or a video\n"
    "                        file, one frame per engine frame, the last one held when they run out;\n"
    "                        without it the AR camera does not start\n"
    "  --help                print this and exit\n"
    "  -name [VALUE ...]     one-dash arguments are the engine's, with the words after them as their values\n"
    "                        (-batchmode, -automated, -fmoddebuglevel 2, ...)\n";

struct PlayerOptions
{
    HostOptions host;
    std::string dataFolder;
    std::string surveyEndpoint;
    std::string audioWav;  // empty: the null output
    std::string cameraFrames;  // empty: no AR camera
    int renderingAPI = 0;  // 0: the build settings' choice
    bool helpAsked = false;
};

// Reads a whole number of [minimum, limit]; "what" names it in the refusal.
bool ParseNumber(const char* option, const char* what, const char* text, long minimum, long limit, int* count)
{
    char* end = nullptr;
    long value = text ? std::strtol(text, &end, 10) : -1;
    if (end == nullptr || end == text || *end != '\0' || value < minimum || value > limit)
    {
        std::fprintf(stderr, "%s needs %s between %ld and %ld\n", option, what, minimum, limit);
        return false;
    }
    *count = static_cast<int>(value);
    return true;
}

// Whether the --audio-wav file can be made (after printing why not): the
// sound system falls back to the null output on a file it cannot open, and
// the run would end as a success with no sound written.
bool CanWriteFile(const std::string& path)
{
    std::error_code ignored;
    const bool existed = std::filesystem::exists(path, ignored);
    const bool folder = std::filesystem::is_directory(path, ignored);
    FILE* file = folder ? nullptr : std::fopen(path.c_str(), "ab");
    if (!file)
    {
        std::fprintf(stderr, "Cannot write the --audio-wav file %s: %s\n", path.c_str(),
                     std::strerror(folder ? EISDIR : errno));
        return false;
    }
    std::fclose(file);
    if (!existed)
        std::filesystem::remove(path, ignored);  // the sound output makes it, as the run's first write
    return true;
}

// Answers false (after printing why) for an unusable command line.
bool ParseOptions(int argc, char** argv, PlayerOptions* options)
{
    HostOptions& host = options->host;
    const struct { const char* name; std::string* value; } texts[] = {
        {"--app", &host.app}, {"--data", &options->dataFolder}, {"--home", &host.home},
        {"--device", &host.device}, {"--events", &host.events}, {"--present-dir", &host.presentDir},
        {"--survey-endpoint", &options->surveyEndpoint}, {"--audio-wav", &options->audioWav},
        {"--camera-frames", &options->cameraFrames},
    };
    bool framesGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(argv[i], "--help") == 0)
        {
            options->helpAsked = true;
            std::fputs(kUsage, stdout);
            return false;
        }
        if (std::strcmp(argv[i], "--realtime") == 0)
        {
            host.realtime = true;
            continue;
        }
        if (argv[i][0] == '-' && argv[i][1] != '-')
        {
            // An engine argument with its values (the words up to the next
            // argument that begins with '-', as the engine reads them).
            while (i + 1 < argc && argv[i + 1][0] != '-')
                ++i;
            continue;
        }
        bool known = false, valid = true;
        if (std::strcmp(argv[i], "--frames") == 0)
            known = framesGiven = true, valid = ParseNumber("--frames", "a count", value, 0, 1000000, &host.frames);
        else if (std::strcmp(argv[i], "--rendering-api") == 0)
            known = true, valid = ParseNumber("--rendering-api", "an API number (2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal)",
                                                  value, 2, 4, &options->renderingAPI);
        else if (std::strcmp(argv[i], "--frame-rate") == 0)
        {
            int rate = 0;
            known = true, valid = ParseNumber("--frame-rate", "a rate", value, 1, 1000, &rate);
            host.frameRate = rate;
        }
        for (const auto& text : texts)
            if (std::strcmp(argv[i], text.name) == 0 && value)
                known = true, *text.value = value;
        if (!known)
        {
            std::fprintf(stderr, "Unknown or incomplete argument '%s'. %s", argv[i], kUsage);
            return false;
        }
        if (!valid)
            return false;
        ++i;
    }
    if (host.app.empty() == options->dataFolder.empty())
    {
        std::fprintf(stderr, "Give one of --app and --data. %s", kUsage);
        return false;
    }
    // The two end a run differently; taking one silently would run a count
    // that was not asked for, or run on without end.
    if (framesGiven && host.realtime)
    {
        std::fprintf(stderr, "Give one of --frames and --realtime. %s", kUsage);
        return false;
    }
    // The home is the device's: scripts get its folders as absolute paths
    // (a relative one would stop meaning the same file once made into a
    // file URL or joined with another folder).
    if (!host.home.empty())
        host.home = std::filesystem::absolute(host.home).lexically_normal().string();
    std::error_code missing;
    // A mistyped folder is named as given, before a temporary bundle or the
    // engine's start-up would name paths the user never wrote.
    for (const auto& [option, folder] : {std::pair{"--app", &host.app}, std::pair{"--data", &options->dataFolder}})
        if (!folder->empty() && !std::filesystem::is_directory(*folder, missing))
        {
            std::fprintf(stderr, "%s: no folder '%s'\n", option, folder->c_str());
            return false;
        }
    // A folder opens as an empty file: the run would go on without the
    // events or the device it was given.
    for (const auto& [option, file] : {std::pair{"--events", &host.events}, std::pair{"--device", &host.device}})
        if (!file->empty() && !std::filesystem::is_regular_file(*file, missing))
        {
            std::fprintf(stderr, "%s: no file '%s'\n", option, file->c_str());
            return false;
        }
    if (!options->audioWav.empty() && !CanWriteFile(options->audioWav))
        return false;
    if (!options->cameraFrames.empty() && !std::filesystem::exists(options->cameraFrames, missing))
    {
        std::fprintf(stderr, "--camera-frames: no folder or file '%s'\n", options->cameraFrames.c_str());
        return false;
    }
    return true;
}

// A folder of its own under the temporary folder, removed at exit; empty when none could be made.
std::string TemporaryFolder(const char* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return {};
    static std::vector<std::string> folders;
    if (folders.empty())
        std::atexit([] {
            std::error_code ignored;
            for (const std::string& folder : folders)
                std::filesystem::remove_all(folder, ignored);
        });
    folders.push_back(pattern);
    return pattern;
}

// The bundle of a data folder: its parent when it is called "Data", else a
// temporary bundle whose "Data" links to it (removed at exit).
std::string BundleForDataFolder(const std::string& dataFolder)
{
    namespace fs = std::filesystem;
    const fs::path data = fs::absolute(dataFolder).lexically_normal();
    const fs::path folder = data.has_filename() ? data : data.parent_path();
    if (folder.filename() == "Data")
        return folder.parent_path().string();
    const std::string bundle = TemporaryFolder("kyvex-bundle");
    if (bundle.empty())
        return folder.parent_path().string();
    std::error_code ignored;
    fs::create_directory_symlink(folder, fs::path(bundle) / "Data", ignored);
    return bundle;
}
}  // namespace

int main(int argc, char** argv)
{
    PlayerOptions options;
    if (!ParseOptions(argc, argv, &options))
        return options.helpAsked ? 0 : 2;
    if (!options.dataFolder.empty())
        options.host.app = BundleForDataFolder(options.dataFolder);
    if (!options.audioWav.empty())
        SetGameTimeWavOutput(std::filesystem::absolute(options.audioWav).lexically_normal().string());
    // A run of a frame count repeats: game time follows the ticks.
    options.host.frameClock = !options.host.realtime;
    options.host.app = std::filesystem::absolute(options.host.app).lexically_normal().string();
    // Without a home the run keeps nothing (preferences, identifiers) afterwards.
    if (options.host.home.empty())
        options.host.home = TemporaryFolder("kyvex-home");
    std::error_code folderError;
    if (!options.host.presentDir.empty() && !std::filesystem::create_directories(options.host.presentDir, folderError) &&
        folderError)
    {
        std::fprintf(stderr, "Cannot make the --present-dir folder %s: %s\n", options.host.presentDir.c_str(),
                     folderError.message().c_str());
        return 2;
    }

    std::string error;
    if (!BootHostDevice(options.host, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    HostEntryServices& services = GetHostEntryServices();
    services.installEngineModules = InstallEngineModules;
    services.startMotionSensors = StartMotionSensors;
    services.quitExitStatus = QuitExitStatus;
    SetHardwareSurveyEndpoint(options.surveyEndpoint);
    if (options.renderingAPI != 0)
        SetPreferredRenderingAPIOverride(options.renderingAPI);
    if (!options.cameraFrames.empty())
        KyvexTrackingSetCameraFrames(std::filesystem::absolute(options.cameraFrames).lexically_normal().c_str());

    const int status = KyvexMain(argc, argv);
    ShutdownHostDevice();
    return status;
}
