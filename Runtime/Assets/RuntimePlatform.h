#pragma once
// The runtime platform value this player reports to scripts and services.
// Threading: any thread.

constexpr int kRuntimePlatformThisPlayer = 8;

inline int GetRuntimePlatform()
{
    return kRuntimePlatformThisPlayer;
}
