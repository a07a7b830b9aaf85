#pragma once
// The `scripts` lines of a described file, in order: each compiles the C#
// files of a folder and its subfolders (but Tests) against the engine
// assembly, the engine assemblies it references, the assemblies of the lines
// before it and the named pkg-config packages with mcs into <data
// folder>/Managed/<name>.dll, links the engine's assembly, the referenced
// ones and the runtime root beside it, lists the assembly's classes
// (ListScriptClasses.exe under mono) and adds to the file a MonoScript per
// class, the referenced assemblies, the assembly and the scripts to its
// scripting manager (made when the file has none), and the start-up methods
// the referenced engine assemblies bring (DescribedStartupMethods.h). Then
// the objects that name their script by class get their script types, among
// the classes of every line. Compiler messages come back as the error.
//
// Single-threaded; runs mcs and mono as child processes (no shell).
#include "Tools/DataBuilder/DataDescription.h"

#include <string>

bool BuildDescribedScripts(DescribedFile& file, const std::string& dataFolder, const DataBuildContext& context,
                           std::string& error);
