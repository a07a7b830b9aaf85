/*
 * Keeps the one engine run that the frame benchmarks share. StartApp boots it over a temporary
 * home folder and remembers the outcome; the script calls use the same table description as the
 * start, and OpenScene polls the script's state between frames. StartApp has to succeed before
 * scenes are opened or frames run.
 */
#include "bench/App/AppSession.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Classes/App/Testing/PlayerCaseTables.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Kits/Tracking/ScriptEntryPoints.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"

namespace app_bench
{
namespace
{
hostos_test::TempFolder& Home()
{
    static hostos_test::TempFolder home;
    return home;
}

PlayerCaseTables Tables()
{
    PlayerCaseTables tables{BuildTreePath(KYVEX_APP_BENCH_BUNDLE), "KyvexAppBench.dll", "KyvexAppBench"};
    tables.frameSeconds = kCameraFrameSeconds;
    return tables;
}
}  // namespace

std::string CameraVideo()
{
    return PageFolder() + "/camera-640.avi";
}

std::string PageFolder()
{
    return BuildTreePath(KYVEX_APP_BENCH_PAGE);
}

bool StartApp(std::string* error)
{
    // Runs on the first call only; later calls answer the same text, so a failed start is not
    // tried again.
    static const std::string started = [] {
        if (Home().path().empty())
            return std::string("cannot make a home folder");
        // Set before the start below, so that they are in the environment when the app's code
        // first runs.
        setenv("KYVEX_BENCH_PAGE", PageFolder().c_str(), 1);
        setenv("KYVEX_BENCH_SOUND", BuildTreePath(KYVEX_APP_BENCH_SOUND).c_str(), 1);
        KyvexTrackingSetCameraFrames(CameraVideo().c_str());
        return StartPlayerCaseTables(Tables(), Home().path());
    }();
    *error = started;
    return started.empty();
}

std::string CallApp(const std::string& method)
{
    return CallCaseTable(Tables(), "AppFrames", method);
}

bool OpenScene(const std::string& opener, const std::string& ready, int maxFrames)
{
    CallApp(opener);
    TickCaseTableFrames(1);
    KyvexTrackingStopCamera();  // the scene's AR camera starts it again, from the video's first frame
    for (int frame = 0; frame < maxFrames; ++frame)
    {
        if (CallApp("State") == ready)
            return true;
        TickCaseTableFrames(1);
    }
    return false;
}

void EndApp(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::error_code ignored;
    if (!Home().path().empty())
        std::filesystem::remove_all(Home().path(), ignored);
    // _Exit flushes no streams and runs no destructors, hence the flushes and the removal above.
    std::_Exit(status);
}

void RunFrame()
{
    TickCaseTableFrames(1);
}

void ScreenSize(int* width, int* height)
{
    *width = *height = 0;
    std::sscanf(CallApp("ScreenSize").c_str(), "%dx%d", width, height);
}
}  // namespace app_bench
