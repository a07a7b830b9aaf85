#pragma once
// The sound layer's two guards. Its operations belong to the main thread:
// one called elsewhere logs "Function %s may only be called from main
// thread!" with its signature and stops the process. Every loop over its
// lists runs under a 15-second watchdog: one still running then prints and
// logs "Stuck in loop at %s line %d" and ends the process with exit code 1.

#include <source_location>

void CheckMainThread(const char* signature);

constexpr double kSoundLoopTimeout = 15.0;   // seconds

// The time a watched loop starts (seconds since start-up).
double StartLoopWatch();
// Once per pass of a watched loop that started at `start`.
void CheckLoopTimeout(double start, std::source_location where = std::source_location::current());
