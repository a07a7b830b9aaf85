#pragma once
// What the installed application is: its bundle identifier, its version (the
// build number "CFBundleVersion", else "CFBundleShortVersionString"), how it
// was installed (read from the provisioning profile embedded in the bundle)
// and the name of its launch storyboard. Each is read on first use and kept
// for the process (an empty identifier or version is asked again).
//
// Install modes: 0 no or unreadable profile, 1 a profile without a device
// list, 2 a device-list profile that allows debugging, 3 one that does not,
// 4 a profile for all devices.
// Threading: main thread; the install mode may be asked from any thread.

#include <string>

std::string GetApplicationBundleIdentifier();
std::string GetApplicationVersion();
int GetApplicationInstallMode();
// Sandbox types: 0 unknown, 1 not sandboxed, 2 sandboxed, 3 sandbox broken.
// The host offers no check of its sandbox, so the type is always unknown.
int GetApplicationSandboxType();
// The install mode of a profile's text (no caching).
int InstallModeOfProvisioningProfile(const std::string& profileText);
// "UILaunchStoryboardName" of the information list, or null.
const char* GetLaunchStoryboardName();

// Forgets every cached answer (tests that set up another bundle).
void ResetApplicationInfoCaches();
