#pragma once
// The engine's own start-up methods, which come with an engine assembly: a
// "mainData" whose scripts reference such an assembly gets its methods in the
// engine's lists of its RuntimeInitializeOnLoadManager (class 300), which is
// made when the file has none; other files are left as they are. KyvexEngine.Analytics brings the
// analytics client's start, run once the first scene has loaded.
//
// The manager's described lists are kept (classes, methods and orders of the
// project's own, in the description's order); a method listed already is not
// listed twice.
//
// Single-threaded.
#include "Tools/DataBuilder/DataDescription.h"

#include <string>
#include <vector>

// references: assembly names without ".dll". False with error (naming the
// manager's object and line) when the file's manager cannot be read as a
// RuntimeInitializeOnLoadManager.
bool AddEngineStartupMethods(DescribedFile& file, const std::vector<std::string>& references, std::string& error);
