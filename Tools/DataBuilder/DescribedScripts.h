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
// the classes of every line, or of the engine's assembly (KyvexEngine.UI.Text
// by its full or bare name), which get MonoScripts of their own; such an
// object's fields are then checked against its class's. Compiler
// messages come back as the error. The objects of a later file without
// scripts lines may name the classes of an earlier file's, which they reach
// through an external reference.
//
// Single-threaded; runs mcs and mono as child processes (no shell).
#include "Tools/DataBuilder/StatementFamily.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// A MonoScript the scripts lines of a file made: its class, the names of the
// fields the engine reads into its objects (former names included), the
// stored types of those whose type does not depend on the script ("int",
// "Vector3f", "int[]"), the fields it declares but the engine passes over
// for their type, each with why, and its local ID.
struct ScriptClass
{
    std::string nameSpace;
    std::string name;
    std::vector<std::string> fields;
    std::map<std::string, std::string> storedTypes;
    std::map<std::string, std::string> unstoredFields;  // name -> why the engine keeps no value of it
    std::string noScript;  // why no object's script can be of this class ("is abstract"), empty when one can
    // Its instance methods and its base classes' (short of System.Object) as
    // "<name>:<parameter types>" ("Say:System.String", "Boom:"): what an
    // event's stored call may name on an object of the class.
    std::set<std::string> methods;
    SInt64 localIdentifier = 0;  // of its MonoScript
    std::string FullName() const { return nameSpace.empty() ? name : nameSpace + "." + name; }
};

// The classes of the engine's assembly (KyvexEngine.dll of the engine's
// Managed folder), listed on first need and kept for one build.
struct EngineScriptClasses
{
    bool listed = false;
    std::vector<ScriptClass> classes;
};

// Builds the scripts of a file that keeps its MonoScripts itself (one with
// scripts lines, or the description's first file that needs scripts, the
// player's mainData among them): compiles its scripts lines; makes the data
// folder's Managed a runtime root with the engine assembly (the player does
// not start without one) and gives the file a scripting manager that loads
// the engine assembly when it describes none; gives it a MonoScript for each
// engine script class among `named` (the classes its objects, and those of
// the later files it lends its classes to, name) that no scripts line's
// class answers to; and points its objects at their MonoScripts. Without
// scripts lines and without the engine's Managed folder (the library alone)
// the file gets none of that. `classes` receives the MonoScripts made.
bool BuildDescribedScripts(DescribedFile& file, const std::vector<std::string>& named, const std::string& dataFolder,
                           const DataBuildContext& context, EngineScriptClasses& engine,
                           std::vector<ScriptClass>& classes, std::string& error);

// Points the objects of a file without scripts lines that name a script
// class at the MonoScript of an earlier file (scriptsFile, whose scripts
// lines made classes: the scenes' level files name the classes of
// mainData), through an external reference to that file, added unless the
// file describes one.
bool ResolveEarlierScriptClasses(DescribedFile& file, const std::string& scriptsFile,
                                 const std::vector<ScriptClass>& classes, std::string& error);

// Notes as warnings the stored calls of the file's events (a button's
// m_OnClick, a toggle's onValueChanged, an event trigger's entries: records
// holding m_Target, m_MethodName, m_Mode and m_Arguments) that the player
// would pass over without a word because their target's class, one of
// `classes` (the scripts' and the engine's), has no method of that name
// taking what the mode passes: one string for mode 5, none for mode 1, ...
// (for mode 0, the event's own arguments, only the name is checked). Calls
// that are off (m_CallState 0), name no method, or whose target is another
// file's object or of a class not listed are not checked.
void NoteUnusableStoredCalls(const DescribedFile& file, const std::vector<const ScriptClass*>& classes,
                             std::vector<std::string>& warnings);

// scripts <folder> [assembly <name>] [package <pkg-config name>]... [reference <name>]...:
// the folder's C# files compiled into one assembly of the data folder's
// Managed (the reader's table; each assembly once a file).
bool ParseScriptsStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
