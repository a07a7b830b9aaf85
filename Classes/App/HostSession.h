#pragma once
// The player's run of the application on the headless device: the host
// options of the command line, booting the device with them, and the
// application main that launches and activates the application, then drives
// it: with a frame count the display link is stepped that many ticks (after
// the scripted events), or, when presented frames are written, until that
// many are written after the script (the one the engine presents as it
// starts among them when there is none); then the application resigns and
// terminates; in
// real time the scripted events take wall-clock time (a `frames` line its
// ticks' refreshes) and then the main run loop runs until a script quits.
//
// Event script (--events), one command per line, '#' starts a comment:
//   frames N                      N display-link ticks
//   resign | activate | background | foreground | memory-warning
//   touch FINGER PHASE X Y        PHASE: began moved stationary ended cancelled; points
//   rotate O                      interface orientation 1 to 4
//   back                          the device's hardware back key (a device
//                                 whose profile has none ignores it)
//   keyboard X Y W H | keyboard hide
//   keyboard done | keyboard cancel   the on-screen keyboard's done or cancel button
//   type TEXT                     types TEXT (words joined by one space) into the focused text input
//   screen connect WxH@S | screen disconnect
//   url TEXT [SOURCE]             the system opens a URL in the app
//
// Threading: main thread only.
#include <string>
#include <vector>

struct HostOptions
{
    std::string app;          // the application bundle folder
    std::string home;         // the sandbox home folder
    std::string device;       // device profile file; empty: the default device
    int frames = 1;           // display-link ticks after the events; with presentDir, frames written after them
    double frameRate = 0;     // ticks a second at most (the events' frames too); 0: as fast as they run
    bool realtime = false;    // the events and then the run on the wall clock, until a script quits
    std::string events;       // event script file; empty: none
    std::string presentDir;   // presented frames as PNG; empty: none
    // With a frame count: the engine's host time and the main run loop's
    // timers advance one display refresh per tick instead of with the wall
    // clock, so a run repeats (the player's default).
    bool frameClock = false;
};

// Boots the device and names the main bundle; false with a message.
bool BootHostDevice(const HostOptions& options, std::string& error);
// Parses an event script; false with the line's number and text on the first bad line.
struct HostEvent
{
    std::string command;
    std::vector<std::string> arguments;
};
bool ParseEventScript(const std::string& text, std::vector<HostEvent>& events, std::string& error);
// Runs one event of a script on the booted device (a touch reaches the
// engine's touch pool at once; "frames" ticks the display link).
void RunHostEvent(const HostEvent& event);
// Launches, activates and drives the application whose delegate class is
// registered under `delegateClassName`; answers the exit status.
int RunApplicationMain(const char* delegateClassName);
// The first part of that: launches and activates the application (the
// engine starts and loads its first scene); false, after saying why, when
// the delegate class is unknown. A host that drives the frames itself (an
// in-process test) then calls TickApplication for each.
bool LaunchApplication(const char* delegateClassName);
// One display-link tick (a frame of the engine) and one turn of the main run loop.
void TickApplication();
// The exit status a run ends with when a script quits: 1, after saying how
// many, when presented frames could not be written, else 0.
int QuitExitStatus();
// Ends the device (after the application has terminated).
void ShutdownHostDevice();
