#include "Classes/App/HostSession.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>

#include "Classes/App/KyvexAppController.h"
#include "Classes/Input/HardwareBackButton.h"
#include "Classes/UI/Keyboard.h"
#include "Kits/HostOS/Core/ClassRegistry.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Device/DeviceProfile.h"
#include "Kits/HostOS/Device/TestDriver.h"
#include "Kits/HostOS/Network/Url.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Storage/SearchPaths.h"
#include "Kits/WebView/HtmlEngine.h"
#include "Runtime/Files/VFS/FileTypes.h"
#include "Runtime/Objects/Managers/TimeManager.h"

namespace
{
// Kept past static destruction: a run that ends inside the engine (exit on a
// failed start-up or a script's quit) leaves the device to the process end.
hostos::TestDriver* g_Driver = nullptr;
HostOptions g_Options;
// Host time with HostOptions::frameClock: the engine's clock and the main
// run loop's timers (a camera's frames among them) follow it.
std::shared_ptr<hostos::ManualClock> g_FrameClock;

// With a frame rate, each tick waits for its turn on the steady clock (a
// late tick does not make the next ones early).
void PaceTick()
{
    if (g_Options.frameRate <= 0)
        return;
    using Clock = std::chrono::steady_clock;
    static Clock::time_point due = Clock::now();
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / g_Options.frameRate));
    due = std::max(due + period, Clock::now() - period);
    std::this_thread::sleep_until(due);
}

void Tick()
{
    PaceTick();
    TickApplication();
}

// Ticks until `frames` frames are written, then writes no more (the
// application presents one more as it resigns). False, after saying so,
// when the application stops presenting: a tick a display refresh, it
// presents at least once a second.
bool TickUntilWritten(int frames)
{
    constexpr int kTicksAFrameAtMost = 60;
    int ticks = 0;
    for (int idle = 0; WrittenFrameCount() < frames && idle <= kTicksAFrameAtMost; ++ticks)
    {
        const int written = WrittenFrameCount();
        Tick();
        idle = WrittenFrameCount() == written ? idle + 1 : 0;
    }
    SetPresentedFrameFolder("");
    if (WrittenFrameCount() >= frames)
        return true;
    std::fprintf(stderr, "The application presented no frame in %d display-link ticks: %d of the %d frames asked for "
                 "were written (%d ticks in all)\n", kTicksAFrameAtMost + 1, WrittenFrameCount(), frames, ticks);
    return false;
}

bool ParseTouchPhase(const std::string& text, hostos::TouchPhase& phase)
{
    static const char* const kNames[] = {"began", "moved", "stationary", "ended", "cancelled"};
    for (int i = 0; i < 5; ++i)
        if (text == kNames[i])
        {
            phase = hostos::TouchPhase(i);
            return true;
        }
    return false;
}

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The on-screen keyboard's done or cancel button, as a user taps it. The
// buttons exist only while the keyboard is up: a press after the edit ended
// would otherwise turn a finished edit into a cancelled one and drop its text.
void PressKeyboardButton(bool done)
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    if (keyboard == nullptr || !keyboard->active())
    {
        std::fprintf(stderr, "The on-screen keyboard is not shown: its %s button is not there to press\n",
                     done ? "done" : "cancel");
        return;
    }
    if (done)
        keyboard->textInputDone();
    else
        keyboard->textInputCancel();
}

// Whether the text is a whole number from `lowest` to `highest`.
bool WholeNumberIn(const std::string& text, int lowest, int highest)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= lowest && value <= highest;
}

// Whether the text is a finite number, written whole (no trailing letters).
bool FiniteNumber(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

// Whether each of the arguments from `first` on is a finite number.
bool NumbersFrom(const std::vector<std::string>& arguments, size_t first)
{
    return std::all_of(arguments.begin() + std::ptrdiff_t(std::min(first, arguments.size())), arguments.end(),
                       FiniteNumber);
}

// Checks a command's shape, its counts and coordinates (numbers, so that a
// typo is not read as 0), and the orientation a rotation names (one of the
// four the device has); the other values are read when it runs.
bool ValidEvent(const HostEvent& e)
{
    const size_t n = e.arguments.size();
    hostos::TouchPhase phase;
    if (e.command == "frames")
        return n == 1 && WholeNumberIn(e.arguments[0], 0, std::numeric_limits<int>::max());
    if (e.command == "rotate")
        return n == 1 && WholeNumberIn(e.arguments[0], int(hostos::InterfaceOrientation::Portrait),
                                       int(hostos::InterfaceOrientation::LandscapeLeft));
    if (e.command == "resign" || e.command == "activate" || e.command == "background" ||
        e.command == "foreground" || e.command == "memory-warning" || e.command == "back")
        return n == 0;
    if (e.command == "touch")
        return n == 4 && WholeNumberIn(e.arguments[0], 0, std::numeric_limits<int>::max()) &&
               ParseTouchPhase(e.arguments[1], phase) && NumbersFrom(e.arguments, 2);
    if (e.command == "keyboard")
        return (n == 4 && NumbersFrom(e.arguments, 0)) ||
               (n == 1 && (e.arguments[0] == "hide" || e.arguments[0] == "done" || e.arguments[0] == "cancel"));
    if (e.command == "type")
        return n >= 1;
    if (e.command == "screen")
        return (n == 2 && e.arguments[0] == "connect") || (n == 1 && e.arguments[0] == "disconnect");
    if (e.command == "url")
        return n == 1 || n == 2;
    return false;
}

bool LoadEvents(std::vector<HostEvent>& events)
{
    if (g_Options.events.empty())
        return true;
    std::ifstream file(g_Options.events);
    if (!file)
    {
        std::fprintf(stderr, "Cannot read the event script '%s'\n", g_Options.events.c_str());
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (!ParseEventScript(text.str(), events, error))
    {
        std::fprintf(stderr, "%s: %s\n", g_Options.events.c_str(), error.c_str());
        return false;
    }
    return true;
}

// A `type` line's text is the rest of the line as written, spaces between
// its words included; only the spaces round it are dropped.
void AddTypedText(std::istringstream& words, HostEvent& event)
{
    std::string rest;
    std::getline(words >> std::ws, rest);
    const size_t end = rest.find_last_not_of(" \t\r");
    if (end != std::string::npos)
        event.arguments.push_back(rest.substr(0, end + 1));
}
}  // namespace

bool ParseEventScript(const std::string& text, std::vector<HostEvent>& events, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        HostEvent event;
        if (!(words >> event.command))
            continue;
        if (event.command == "type")
            AddTypedText(words, event);
        else
            for (std::string word; words >> word;)
                event.arguments.push_back(word);
        if (!ValidEvent(event))
        {
            error = "line " + std::to_string(number) + " is not an event: " + line;
            return false;
        }
        events.push_back(std::move(event));
    }
    return true;
}

// `ticks` display-link ticks: stepped one by one, or with --realtime the
// wall-clock time the link's own timer takes to tick them (the run loop
// goes on meanwhile), so a script's taps and holds last as long there.
void RunTicks(int ticks)
{
    if (!g_Options.realtime)
    {
        for (int i = 0; i < ticks; ++i)
            Tick();
        return;
    }
    constexpr double kRefreshSeconds = 1.0 / 60.0;  // before the engine's link exists
    const KyvexAppController* controller = KyvexAppController::Current();
    const hostos::DisplayLink* link = controller ? controller->displayLink() : nullptr;
    hostos::RunLoop::main().runUntil([] { return false; }, ticks * (link ? link->duration() : kRefreshSeconds));
}

void RunHostEvent(const HostEvent& e)
{
    hostos::TestDriver& driver = *g_Driver;
    const auto& a = e.arguments;
    if (e.command == "frames")
        RunTicks(std::atoi(a[0].c_str()));
    else if (e.command == "resign")
        driver.resign();
    else if (e.command == "activate")
        driver.activate();
    else if (e.command == "background")
        driver.enterBackground();
    else if (e.command == "foreground")
        driver.enterForeground();
    else if (e.command == "memory-warning")
        driver.memoryWarning();
    else if (e.command == "touch")
    {
        hostos::TouchPhase phase{};  // events are checked before they run
        ParseTouchPhase(a[1], phase);
        driver.touch(std::atoi(a[0].c_str()), phase, {Number(a[2]), Number(a[3])});
    }
    else if (e.command == "rotate")
        driver.rotate(hostos::InterfaceOrientation(std::atoi(a[0].c_str())));
    else if (e.command == "back")
        PressHardwareBackButton();
    else if (e.command == "keyboard" && a.size() == 1 && a[0] != "hide")
        PressKeyboardButton(a[0] == "done");
    else if (e.command == "keyboard" && a.size() == 1)
        driver.hideKeyboard();
    else if (e.command == "type")
    {
        std::string text = a[0];
        for (size_t i = 1; i < a.size(); ++i)
            text += " " + a[i];
        // Typing needs a focused text input, as on a phone: text typed with
        // no keyboard up goes nowhere, which a script should hear of.
        if (!driver.typeText(text))
            std::fprintf(stderr, "The on-screen keyboard is not shown: nothing takes the typed text \"%s\" "
                         "(tap a text input first)\n", text.c_str());
    }
    else if (e.command == "keyboard")
        driver.showKeyboard({{Number(a[0]), Number(a[1])}, {Number(a[2]), Number(a[3])}});
    else if (e.command == "screen" && a[0] == "connect")
    {
        hostos::ScreenProfile screen;
        if (hostos::parseScreenSize(a[1], screen.points, screen.scale))
            driver.connectScreen(screen);
    }
    else if (e.command == "screen")
    {
        const auto& screens = hostos::Screen::screens();
        if (screens.size() > 1)
            driver.disconnectScreen(screens.back());
    }
    else if (e.command == "url")
        if (auto url = hostos::Url::parse(a[0]))
            driver.application().openURL(*url, a.size() > 1 ? std::optional<std::string>(a[1]) : std::nullopt, {});
}

bool BootHostDevice(const HostOptions& options, std::string& error)
{
    g_Options = options;
    hostos::DeviceProfile profile;
    if (!options.device.empty() && !profile.loadFile(options.device, error))
        return false;
    // The driver treats an unusable home as a programming error; for the
    // player it is a bad command line, refused with the reason.
    if (!hostos::setHomeFolder(options.home, error))
        return false;
    // The engine opens files of paths shorter than kMaxPathLength: past it,
    // Application.persistentDataPath would be empty and scripts would write
    // their documents at the top of the file system.
    if (const std::string documents = hostos::documentsDirectory(); documents.size() >= size_t(kMaxPathLength))
    {
        error = "--home: the folder's path is too long: " + documents + " has " + std::to_string(documents.size()) +
                " bytes, the engine opens files of at most " + std::to_string(kMaxPathLength - 1);
        return false;
    }
    g_Driver = new hostos::TestDriver(profile, options.home);
    hostos::Bundle::setMainBundle(std::make_shared<hostos::Bundle>(options.app));
    SetDisplayLinkPacing(options.realtime ? hostos::DisplayLink::Pacing::Timed : hostos::DisplayLink::Pacing::Stepped);
    SetPresentedFrameFolder(options.presentDir);
    if (options.frameClock && !options.realtime)
    {
        g_FrameClock = std::make_shared<hostos::ManualClock>();
        hostos::RunLoop::setMainClock(g_FrameClock);
        TimeManager::SetHostClock([] { return g_FrameClock->now(); });
    }
    return true;
}

bool LaunchApplication(const char* delegateClassName)
{
    auto delegate = hostos::ClassRegistry<hostos::ApplicationDelegate>::instance().create(delegateClassName);
    if (!delegate)
    {
        std::fprintf(stderr, "Unable to instantiate the application delegate class '%s'\n", delegateClassName);
        return false;
    }
    g_Driver->start(delegate);
    g_Driver->launch();
    g_Driver->activate();
    hostos::RunLoop::main().runOnce(0);  // the deferred engine start
    return true;
}

void TickApplication()
{
    if (KyvexAppController* controller = KyvexAppController::Current())
        if (hostos::DisplayLink* link = controller->displayLink())
        {
            if (g_FrameClock)
                g_FrameClock->advance(link->duration());
            link->step(1);
        }
    hostos::RunLoop::main().runOnce(0);
}

int RunApplicationMain(const char* delegateClassName)
{
    std::vector<HostEvent> events;
    if (!LoadEvents(events))
        return 2;
    if (!LaunchApplication(delegateClassName))
        return 1;
    for (const HostEvent& event : events)
        RunHostEvent(event);
    bool written = true;
    if (g_Options.realtime)
        hostos::RunLoop::main().run();
    else
    {
        if (g_Options.presentDir.empty())
            for (int i = 0; i < g_Options.frames; ++i)
                Tick();
        else
            written = TickUntilWritten((events.empty() ? 0 : WrittenFrameCount()) + g_Options.frames);
        g_Driver->resign();
        g_Driver->terminate();
    }
    return QuitExitStatus() == 0 && written ? 0 : 1;
}

// A frame whose file could not be written is a run that did not give what
// it was asked for, even when every frame was presented.
int QuitExitStatus()
{
    if (UnwrittenFrameCount() == 0)
        return 0;
    std::fprintf(stderr, "%d of the presented frames could not be written to %s\n", UnwrittenFrameCount(),
                 g_Options.presentDir.c_str());
    return 1;
}

void ShutdownHostDevice()
{
    delete g_Driver;
    g_Driver = nullptr;
    // No page's work may still run while exit destroys the process's statics.
    webview::StopEngine();
}
