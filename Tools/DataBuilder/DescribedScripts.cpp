#include "Tools/DataBuilder/DescribedScripts.h"

#include "Tools/DataBuilder/DescribedStartupMethods.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

const char* const kEngineAssembly = "KyvexEngine.dll";
const SInt16 kMonoScriptClassID = 115;
const SInt16 kMonoManagerClassID = 116;

// Runs a program found on PATH with its arguments (no shell); its standard
// output and error go to output. The exit status, or -1 when it did not run.
int RunProgram(const std::vector<std::string>& arguments, std::string& output)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;)
    {
        if (count > 0)
            output.append(buffer, size_t(count));
        else if (errno != EINTR)
            break;
    }
    ::close(pipeEnds[0]);
    if (spawned != 0)
    {
        output += arguments[0] + ": " + std::strerror(spawned) + "\n";
        return -1;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The C# files of a folder and of its subfolders, but those named Tests
// (where a script folder keeps its tests), in path order.
bool FindSources(const fs::path& folder, std::vector<std::string>& sources, std::string& error)
{
    std::error_code problem;
    fs::recursive_directory_iterator entry(folder, problem), end;
    for (; !problem && entry != end; entry.increment(problem))
    {
        if (entry->is_directory() && entry->path().filename() == "Tests")
            entry.disable_recursion_pending();
        else if (entry->path().extension() == ".cs" && entry->is_regular_file())
            sources.push_back(entry->path().string());
    }
    if (problem)
        error = "cannot read the folder " + folder.string() + ": " + problem.message();
    else if (sources.empty())
        error = "the folder " + folder.string() +
                " holds no C# (.cs) files: a scripts line compiles at least one, so put the scene's scripts there "
                "(one class is enough where the line is there for its references)";
    std::sort(sources.begin(), sources.end());
    return error.empty();
}

// Makes <data folder>/Managed a runtime root that holds the engine assembly
// and the referenced ones: the engine's runtime root ("mono") and those
// assemblies are linked in, unless the folder is the engine's own or has its
// own copies.
bool PrepareManagedFolder(const fs::path& managed, const fs::path& engine, const std::vector<std::string>& references,
                          std::string& error)
{
    std::error_code problem;
    fs::create_directories(managed, problem);
    if (problem)
    {
        error = "cannot make the folder " + managed.string() + ": " + problem.message();
        return false;
    }
    if (fs::equivalent(managed, engine, problem))
        return true;
    std::vector<std::string> names = {"mono", kEngineAssembly};
    names.insert(names.end(), references.begin(), references.end());
    for (const std::string& name : names)
    {
        const fs::path link = managed / name;
        if (fs::exists(fs::symlink_status(link)) && !fs::is_symlink(fs::symlink_status(link)))
            continue;
        fs::remove(link, problem);
        fs::create_symlink(fs::absolute(engine / name), link, problem);
        if (problem)
        {
            error = "cannot link " + link.string() + ": " + problem.message();
            return false;
        }
    }
    return true;
}

// A folder of its own under the system's temporary folder, whose path holds
// no ',' or ';' (a TMPDIR that does falls back to /tmp); empty on failure.
fs::path MakeLinkFolder()
{
    std::error_code problem;
    std::string base = fs::temp_directory_path(problem).string();
    if (problem || base.find_first_of(",;") != std::string::npos)
        base = "/tmp";
    std::string pattern = base + "/kyvex-references-XXXXXX";
    return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

// mcs splits a reference option's value at every ',' and ';', and reads an
// argument that starts with '@' as a file of further arguments and one that
// starts with '-' as an option; it cannot resolve a relative path from a
// very long current folder either. So no path the user chose goes into its
// arguments as written: the references are links, named as the assemblies
// are (letters, digits, '_' and '.'), in a folder of the builder's own, and
// the sources and the output absolute paths.
bool CompileAssembly(const std::vector<std::string>& sources, const fs::path& managed, const std::string& assembly,
                     const std::vector<std::string>& packages, const std::vector<std::string>& references,
                     std::string& error)
{
    const fs::path links = MakeLinkFolder();
    if (links.empty())
    {
        error = std::string("cannot make a temporary folder for the compiler's references: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> command = {"mcs", "-langversion:7.2", "-target:library", "-nologo", "-debug",
                                        "-out:" + fs::absolute(managed / assembly).string()};
    for (const std::string& package : packages)
        command.push_back("-pkg:" + package);
    std::vector<std::string> referenced = {kEngineAssembly};
    referenced.insert(referenced.end(), references.begin(), references.end());
    std::error_code problem;
    for (const std::string& reference : referenced)
    {
        fs::create_symlink(fs::absolute(managed / reference), links / reference, problem);
        if (problem)
            break;
        command.push_back("-r:" + (links / reference).string());
    }
    for (const std::string& source : sources)
        command.push_back(fs::absolute(source).string());
    std::string output;
    const bool compiled = !problem && RunProgram(command, output) == 0;
    std::error_code ignored;
    fs::remove_all(links, ignored);
    if (compiled)
        return true;
    error = problem ? "cannot link the compiler's references: " + problem.message()
                    : "the C# compiler (mcs) failed:\n" + output;
    while (!error.empty() && error.back() == '\n')
        error.pop_back();
    return false;
}

bool ListClasses(const std::string& lister, const fs::path& assembly, std::vector<ScriptClass>& classes,
                 std::string& error)
{
    std::string output;
    if (RunProgram({"mono", lister, fs::absolute(assembly).string()}, output) != 0)
    {
        error = "listing the classes of " + assembly.string() + " failed:\n" + output;
        return false;
    }
    // "<namespace>\t<class>", then "\t<field>" for each of its fields, with
    // ":<stored type>" after those the engine stores by a type of its own, or
    // "!<why>" after those it passes over; a "#<why>" column says that no
    // object's script can be of the class, a "(<method>:<parameter types>"
    // column names one of its methods.
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string> columns;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            columns.push_back(cell);
        if (line.find('\t') == std::string::npos || columns.size() < 2)
            continue;
        ScriptClass script{columns[0], columns[1], {}, {}, {}, {}, {}};
        for (auto column = columns.begin() + 2; column != columns.end(); ++column)
        {
            if (!column->empty() && (*column)[0] == '(')
            {
                script.methods.insert(column->substr(1));
                continue;
            }
            if (!column->empty() && (*column)[0] == '#')
            {
                script.noScript = column->substr(1);
                continue;
            }
            const size_t bang = column->find('!');
            if (bang != std::string::npos)
            {
                script.unstoredFields[column->substr(0, bang)] = column->substr(bang + 1);
                continue;
            }
            const size_t colon = column->find(':');
            script.fields.push_back(column->substr(0, colon));
            if (colon != std::string::npos)
                script.storedTypes[script.fields.back()] = column->substr(colon + 1);
        }
        classes.push_back(std::move(script));
    }
    return true;
}

// The first `count` positive local IDs the file leaves free: taken by no
// line of it, nor by an object made for it since.
std::vector<SInt64> FreeLocalIDs(const DescribedFile& file, size_t count)
{
    std::set<SInt64> used = file.localIdentifiers;
    for (const DescribedObject& object : file.objects)
        used.insert(object.localIdentifier);
    std::vector<SInt64> free;
    for (SInt64 id = 1; free.size() < count; ++id)
        if (used.count(id) == 0)
            free.push_back(id);
    return free;
}

// The MonoScripts of the classes (and a scripting manager when the file has
// none), described as the hand-written ones are and parsed the same way.
std::string DescribeScriptObjects(const std::vector<ScriptClass>& classes, const std::string& assembly,
                                  SInt64 managerID)
{
    std::string text = "struct kyvex.Hash128 type Hash128\n";
    for (int i = 0; i < 16; ++i)
        text += "  UInt8 bytes[" + std::to_string(i) + "] 0\n";
    text += "end\nfile scripts\n";
    for (const ScriptClass& script : classes)
        text += "object " + std::to_string(script.localIdentifier) + " 115 MonoScript version 4\n"
                "  string m_Name \"" + script.name + "\" flags 0x1\n"
                "  int m_ExecutionOrder 0 flags 16\n"
                "  kyvex.Hash128 m_PropertiesHash flags 16\n"
                "  string m_ClassName \"" + script.name + "\" flags 16\n"
                "  string m_Namespace \"" + script.nameSpace + "\" flags 16\n"
                "  string m_AssemblyName \"" + assembly + "\" flags 16\n"
                "  bool m_IsEditorScript 0 flags 0x1\n"
                "end\n";
    if (managerID != 0)
        text += "object " + std::to_string(managerID) + " 116 MonoManager version 2\n"
                "  set<PPtr<MonoScript>> m_Scripts\n"
                "  string[] m_AssemblyNames \"" + kEngineAssembly + "\"\n"
                "end\n";
    return text;
}

DescribedField* FindField(DescribedObject& object, const std::string& name, const std::string& type)
{
    for (DescribedField& field : object.fields)
        if (field.name == name && field.type == type)
            return &field;
    return nullptr;
}

// Lists the referenced assemblies, the assembly and the scripts with the
// file's scripting manager.
bool ListWithScriptingManager(DescribedObject& manager, const std::vector<ScriptClass>& classes,
                              const std::vector<std::string>& assemblyNames, std::string& error)
{
    DescribedField* scripts = FindField(manager, "m_Scripts", "set<PPtr<MonoScript>>");
    DescribedField* assemblies = FindField(manager, "m_AssemblyNames", "string[]");
    if (scripts == nullptr || assemblies == nullptr)
    {
        error = "the scripting manager (object " + std::to_string(manager.localIdentifier) +
                ") needs the fields set<PPtr<MonoScript>> m_Scripts and string[] m_AssemblyNames";
        return false;
    }
    for (const ScriptClass& script : classes)
        scripts->values.insert(scripts->values.end(), {"0", std::to_string(script.localIdentifier)});
    for (const std::string& assembly : assemblyNames)
        if (std::find(assemblies->values.begin(), assemblies->values.end(), assembly) == assemblies->values.end())
            assemblies->values.push_back(assembly);
    return true;
}

// The class a component names: by full name, or by its bare name when only
// one class has it.
const ScriptClass* FindClass(const std::vector<ScriptClass>& classes, const std::string& name)
{
    const ScriptClass* found = nullptr;
    int bareMatches = 0;
    for (const ScriptClass& script : classes)
    {
        if (script.FullName() == name)
            return &script;
        if (script.name == name)
            found = &script, ++bareMatches;
    }
    return bareMatches == 1 ? found : nullptr;
}

// Points the objects that name a script class at its MonoScript, in the
// file itself (fileIndex 0) or in its external fileIndex (the file
// scriptsFile): their script type and their value-less "PPtr<MonoScript>"
// fields.
bool ResolveScriptClasses(DescribedFile& file, const std::vector<ScriptClass>& classes, SInt32 fileIndex,
                          const std::string& scriptsFile, std::string& error)
{
    for (DescribedObject& object : file.objects)
    {
        if (object.scriptClass.empty())
            continue;
        const ScriptClass* script = FindClass(classes, object.scriptClass);
        if (script == nullptr)
        {
            error = "line " + std::to_string(object.line) + ": no class '" + object.scriptClass +
                    "' (or more than one of that name) in the scripts of file '" + scriptsFile + "'";
            return false;
        }
        if (!script->noScript.empty())
        {
            error = "line " + std::to_string(object.line) + ": object " + std::to_string(object.localIdentifier) +
                    ": class '" + script->FullName() + "' " + script->noScript +
                    ": the player makes no script of it, so the object would run nothing";
            return false;
        }
        if (fileIndex == 0 && object.localIdentifier < script->localIdentifier)
        {
            error = "line " + std::to_string(object.line) + ": object " + std::to_string(object.localIdentifier) +
                    " loads before its MonoScript (" + std::to_string(script->localIdentifier) +
                    "), the lowest local ID the file leaves free: give it a larger local ID";
            return false;
        }
        const auto sameScript = [&](const SerializedScriptType& type) {
            return type.fileIndex == fileIndex && type.localIdentifier == script->localIdentifier;
        };
        auto type = std::find_if(file.scriptTypes.begin(), file.scriptTypes.end(), sameScript);
        if (type == file.scriptTypes.end())
            type = file.scriptTypes.insert(file.scriptTypes.end(), {fileIndex, script->localIdentifier});
        file.scriptTypeOfObject.push_back({object.localIdentifier, SInt16(type - file.scriptTypes.begin())});
        for (size_t index : object.scriptFields)
            object.fields[index].values = {std::to_string(fileIndex), std::to_string(script->localIdentifier)};
        object.checkedScript = script->FullName();
        object.checkedScriptFields = script->fields;
        object.checkedScriptTypes = script->storedTypes;
        object.unstoredScriptFields = script->unstoredFields;
        object.scriptClass.clear();
    }
    return true;
}

bool AddScriptObjects(DescribedFile& file, std::vector<ScriptClass>& classes, const std::string& assembly,
                      const std::vector<std::string>& references, std::string& error)
{
    // Objects load in local ID order, and a script component's MonoScript
    // must be loaded before it: the MonoScripts take the lowest free IDs.
    auto manager = std::find_if(file.objects.begin(), file.objects.end(),
                                [](const DescribedObject& object) { return object.classID == kMonoManagerClassID; });
    const bool makeManager = manager == file.objects.end();
    if (classes.empty() && !makeManager)
        return true;  // a described scripting manager is the file's own say
    const std::vector<SInt64> ids = FreeLocalIDs(file, classes.size() + (makeManager ? 1 : 0));
    for (size_t i = 0; i < classes.size(); ++i)
        classes[i].localIdentifier = ids[i];
    DataDescription made;
    if (!ParseDataDescription(DescribeScriptObjects(classes, assembly, makeManager ? ids.back() : 0), made, error))
        return false;
    const size_t managerIndex = makeManager ? file.objects.size() + classes.size()
                                            : size_t(manager - file.objects.begin());
    for (DescribedObject& object : made.files[0].objects)
        file.objects.push_back(std::move(object));
    std::vector<std::string> assemblyNames = references;
    assemblyNames.push_back(assembly);
    return ListWithScriptingManager(file.objects[managerIndex], classes, assemblyNames, error);
}

// The classes of the engine's assembly, listed on first need.
bool ListEngineClasses(const DataBuildContext& context, EngineScriptClasses& engine, std::string& error)
{
    if (engine.listed)
        return true;
    const fs::path assembly = fs::path(context.engineManagedFolder) / kEngineAssembly;
    if (context.engineManagedFolder.empty() || !fs::is_regular_file(assembly))
    {
        error = "the engine's Managed folder '" + context.engineManagedFolder + "' holds no " + kEngineAssembly;
        return false;
    }
    if (context.scriptClassLister.empty() || !fs::is_regular_file(context.scriptClassLister))
    {
        error = "the script-class lister '" + context.scriptClassLister + "' is missing";
        return false;
    }
    engine.listed = ListClasses(context.scriptClassLister, assembly, engine.classes, error);
    return engine.listed;
}

// One scripts line: its assembly compiled against the engine's assemblies it
// names and those of the lines before it (earlier), its classes added to the
// file and to classes.
bool BuildScriptsLine(DescribedFile& file, const DescribedScripts& scripts, const std::string& dataFolder,
                      const DataBuildContext& context, std::vector<std::string>& earlier,
                      std::vector<ScriptClass>& classes, std::string& error)
{
    const std::string assembly = scripts.assembly + ".dll";
    std::vector<std::string> references;
    for (const std::string& reference : scripts.references)
        references.push_back(reference + ".dll");
    std::vector<std::string> compiledAgainst = references;
    compiledAgainst.insert(compiledAgainst.end(), earlier.begin(), earlier.end());
    const fs::path managed = fs::path(dataFolder) / "Managed";
    const fs::path engine = context.engineManagedFolder;
    std::vector<std::string> sources;
    std::vector<ScriptClass> lineClasses;
    std::string problem;
    const auto missing = std::find_if(references.begin(), references.end(),
                                      [&](const std::string& name) { return !fs::is_regular_file(engine / name); });
    if (context.engineManagedFolder.empty() || !fs::is_regular_file(engine / kEngineAssembly))
        problem = "the engine's Managed folder '" + context.engineManagedFolder + "' holds no " + kEngineAssembly;
    else if (missing != references.end())
        problem = "the engine's Managed folder '" + context.engineManagedFolder + "' holds no " + *missing;
    else if (context.scriptClassLister.empty() || !fs::is_regular_file(context.scriptClassLister))
        problem = "the script-class lister '" + context.scriptClassLister + "' is missing";
    else if (FindSources(fs::path(context.descriptionFolder) / scripts.folder, sources, problem) &&
             PrepareManagedFolder(managed, engine, references, problem) &&
             CompileAssembly(sources, managed, assembly, scripts.packages, compiledAgainst, problem) &&
             ListClasses(context.scriptClassLister, managed / assembly, lineClasses, problem) &&
             AddScriptObjects(file, lineClasses, assembly, references, problem) &&
             AddEngineStartupMethods(file, scripts.references, problem))
    {
        earlier.push_back(assembly);
        classes.insert(classes.end(), lineClasses.begin(), lineClasses.end());
        return true;
    }
    error = "line " + std::to_string(scripts.line) + ": scripts: " + problem;
    return false;
}
// The classes of `offered` (those of the engine assembly `assembly`) that
// the file's objects name and no class of `classes` answers to: a MonoScript
// of each in that assembly, added to the file and to classes.
bool AddNamedClasses(DescribedFile& file, const std::vector<ScriptClass>& offered, const std::string& assembly,
                     const std::vector<std::string>& named, std::vector<ScriptClass>& classes, std::string& error)
{
    std::vector<ScriptClass> used;
    for (const std::string& name : named)
    {
        const ScriptClass* script = FindClass(offered, name);
        const auto same = [&](const ScriptClass& taken) { return script && taken.FullName() == script->FullName(); };
        if (script && FindClass(classes, name) == nullptr && std::none_of(used.begin(), used.end(), same))
            used.push_back(*script);
    }
    if (!AddScriptObjects(file, used, assembly, {}, error))
        return false;
    classes.insert(classes.end(), used.begin(), used.end());
    return true;
}

// The named classes of the engine assemblies the scripts lines reference
// (an image effect of KyvexEngine.ImageEffects on a camera), each assembly
// listed only when a name is still unanswered.
bool AddReferencedClasses(DescribedFile& file, const std::vector<DescribedScripts>& lines,
                          const DataBuildContext& context, const std::vector<std::string>& named,
                          std::vector<ScriptClass>& classes, std::string& error)
{
    std::set<std::string> references;
    for (const DescribedScripts& line : lines)
        for (const std::string& reference : line.references)
            references.insert(reference + ".dll");
    for (const std::string& assembly : references)
    {
        const auto unanswered = [&](const std::string& name) { return FindClass(classes, name) == nullptr; };
        if (std::none_of(named.begin(), named.end(), unanswered))
            return true;
        std::vector<ScriptClass> offered;
        if (!ListClasses(context.scriptClassLister, fs::path(context.engineManagedFolder) / assembly, offered, error) ||
            !AddNamedClasses(file, offered, assembly, named, classes, error))
            return false;
    }
    return true;
}
}

bool BuildDescribedScripts(DescribedFile& file, const std::vector<std::string>& named, const std::string& dataFolder,
                           const DataBuildContext& context, EngineScriptClasses& engine,
                           std::vector<ScriptClass>& classes, std::string& error)
{
    std::vector<std::string> earlier;
    classes.clear();
    const std::vector<DescribedScripts> lines = file.scripts;
    for (const DescribedScripts& scripts : lines)
        if (!BuildScriptsLine(file, scripts, dataFolder, context, earlier, classes, error))
            return false;
    std::string problem;
    if (!context.engineManagedFolder.empty() || !lines.empty())
    {
        if (!ListEngineClasses(context, engine, problem) ||
            !PrepareManagedFolder(fs::path(dataFolder) / "Managed", context.engineManagedFolder, {}, problem))
        {
            error = "file '" + file.name + "': " + problem;
            return false;
        }
        if (!AddNamedClasses(file, engine.classes, kEngineAssembly, named, classes, problem) ||
            !AddReferencedClasses(file, lines, context, named, classes, problem))
        {
            error = "file '" + file.name + "': " + problem;
            return false;
        }
    }
    return ResolveScriptClasses(file, classes, 0, file.name, error);
}

bool ResolveEarlierScriptClasses(DescribedFile& file, const std::string& scriptsFile,
                                 const std::vector<ScriptClass>& classes, std::string& error)
{
    auto external = std::find_if(file.externals.begin(), file.externals.end(),
                                 [&](const FileIdentifier& named) { return named.pathName == scriptsFile; });
    if (external == file.externals.end())
    {
        FileIdentifier added{};
        added.pathName = scriptsFile;
        external = file.externals.insert(file.externals.end(), added);
    }
    return ResolveScriptClasses(file, classes, SInt32(external - file.externals.begin()) + 1, scriptsFile, error);
}

namespace
{
// A pkg-config package name: letters, digits and "_.+-", not starting with "-"
// (it goes to the compiler as an option's value).
bool IsPackageName(const std::string& name)
{
    if (name.empty() || name.front() == '-')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_.+-", c) != nullptr;
    });
}
} // namespace

// scripts <folder> [assembly <name>] [package <name>]... [reference <name>]...
bool ParseScriptsStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedScripts scripts;
    bool valid = tokens.size() >= 2 && tokens.size() % 2 == 0 && !tokens[1].empty();
    if (valid)
    {
        scripts.folder = tokens[1];
        std::string folder = scripts.folder;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        scripts.assembly = folder.substr(folder.find_last_of('/') + 1);
    }
    for (size_t i = 2; valid && i < tokens.size(); i += 2)
    {
        if (tokens[i] == "assembly" && i == 2)
            scripts.assembly = tokens[i + 1];
        else if (tokens[i] == "package" && IsPackageName(tokens[i + 1]))
            scripts.packages.push_back(tokens[i + 1]);
        else if (tokens[i] == "reference" && IsScriptClassName(tokens[i + 1]) && tokens[i + 1] != "KyvexEngine")
            scripts.references.push_back(tokens[i + 1]);
        else
            valid = false;
    }
    const bool namedByFolder = valid && (tokens.size() < 4 || tokens[2] != "assembly");
    if (valid && namedByFolder && !IsScriptClassName(scripts.assembly))
    {
        // A folder named as users name theirs ("My Scripts") is a good
        // folder, but its name cannot be the assembly's.
        error = "scripts: the folder's name '" + scripts.assembly + "' is no assembly name (letters, digits, _ and .): "
                "name the assembly with assembly <name>";
        return false;
    }
    valid = valid && IsScriptClassName(scripts.assembly);
    if (!valid)
    {
        error = "scripts needs: a folder of C# files, then optionally assembly <name> (letters, digits, _ and .), "
                "then package <pkg-config name> for each referenced package and reference <name> for each "
                "other assembly of the engine's Managed folder (the engine assembly is always referenced)";
        return false;
    }
    if (scripts.assembly == "KyvexEngine")
    {
        error = "the scripts' assembly may not be called KyvexEngine, the engine's";
        return false;
    }
    for (const DescribedScripts& earlier : file.scripts)
        if (earlier.assembly == scripts.assembly)
        {
            error = "file '" + file.name + "' compiles the assembly '" + scripts.assembly + "' already";
            return false;
        }
    scripts.line = line;
    file.scripts.push_back(scripts);
    return true;
}

namespace
{
// A record's fields as described, or its struct's defaults when it was
// written without values.
const std::vector<DescribedField>& RecordFields(const DescribedField& field)
{
    return field.fields.empty() && field.record ? field.record->fields : field.fields;
}

const DescribedField* FieldNamed(const std::vector<DescribedField>& fields, const std::string& name)
{
    for (const DescribedField& field : fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

bool IntegerOf(const DescribedField* field, SInt64& value)
{
    if (field == nullptr || field->values.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(field->values.back().c_str(), &end, 10);
    return end != field->values.back().c_str() && *end == '\0';
}

// What a stored call of the mode passes its method: the parameter types of
// the method it looks for ("System.String"), "" for none; `known` false
// for mode 0 (the event's own arguments), whose types the description does
// not show, and for modes the player knows none of.
std::string ModeParameters(SInt64 mode, const std::vector<DescribedField>& arguments, bool& known, std::string& says)
{
    known = true;
    switch (mode)
    {
        case 1: says = "no argument"; return "";
        case 3: says = "an int"; return "System.Int32";
        case 4: says = "a float"; return "System.Single";
        case 5: says = "a string"; return "System.String";
        case 6: says = "a bool"; return "System.Boolean";
        case 2:
        {
            // The object argument's type, named with or without its assembly;
            // the engine object class when it names none.
            const DescribedField* named = FieldNamed(arguments, "m_ObjectArgumentAssemblyTypeName");
            std::string type = named != nullptr && !named->values.empty() ? named->values.back() : "";
            type = type.substr(0, type.find(','));
            while (!type.empty() && type.back() == ' ')
                type.pop_back();
            if (type.empty())
                type = "KyvexEngine.Object";
            says = "an object of " + type;
            return type;
        }
        case 0: known = false; says = "the event's arguments"; return "";
        default: known = false; says = "mode " + std::to_string(mode); return "";
    }
}

void NoteStoredCalls(const DescribedFile& file, const DescribedObject& object, const DescribedField& field,
                     const std::string& top, int line, const std::map<std::string, const ScriptClass*>& byName,
                     std::vector<std::string>& warnings)
{
    const std::vector<DescribedField>& fields = RecordFields(field);
    const DescribedField* target = FieldNamed(fields, "m_Target");
    const DescribedField* method = FieldNamed(fields, "m_MethodName");
    const DescribedField* arguments = FieldNamed(fields, "m_Arguments");
    SInt64 mode = 0, state = 2, pathID = 0;
    if (target != nullptr && method != nullptr && arguments != nullptr && IntegerOf(FieldNamed(fields, "m_Mode"), mode))
    {
        IntegerOf(FieldNamed(fields, "m_CallState"), state);
        const std::string name = method->values.empty() ? "" : method->values.back();
        const bool referenced = target->values.size() == 2 && target->values[0] == "0" && IntegerOf(target, pathID);
        const auto holder = std::find_if(file.objects.begin(), file.objects.end(),
                                         [&](const DescribedObject& o) { return o.localIdentifier == pathID; });
        if (state == 0 || name.empty() || !referenced || pathID == 0 || holder == file.objects.end())
            return;
        const std::string className =
            holder->checkedScript.empty() ? "KyvexEngine." + holder->className : holder->checkedScript;
        const auto found = byName.find(className);
        if (found == byName.end())
            return;
        bool known = false;
        std::string says;
        const std::string parameters = ModeParameters(mode, RecordFields(*arguments), known, says);
        const std::set<std::string>& methods = found->second->methods;
        const bool named = std::any_of(methods.begin(), methods.end(),
                                       [&](const std::string& m) { return m.compare(0, name.size() + 1, name + ":") == 0; });
        const bool matches = known ? methods.count(name + ":" + parameters) != 0 : named && mode == 0;
        if (matches)
            return;
        const std::string why = mode < 0 || mode > 6 ? "there is no mode " + std::to_string(mode) + " (only 0 to 6)"
                                : !named             ? className + " has no method '" + name + "'"
                                                     : className + "'s method '" + name + "' does not take " + says;
        warnings.push_back("line " + std::to_string(line) + ": warning: object " + std::to_string(object.localIdentifier) +
                           " (" + (object.checkedScript.empty() ? object.className : object.checkedScript) + "): '" +
                           top + "' calls '" + name + "' on object " + std::to_string(pathID) + " with " + says +
                           ", but " + why + ": the player never makes that call (check the method's name and the "
                           "call's mode: 1 no argument, 2 an object, 3 an int, 4 a float, 5 a string, 6 a bool, "
                           "0 the event's own)");
        return;
    }
    for (const DescribedField& child : fields)
        NoteStoredCalls(file, object, child, top, line, byName, warnings);
}
} // namespace

void NoteUnusableStoredCalls(const DescribedFile& file, const std::vector<const ScriptClass*>& classes,
                             std::vector<std::string>& warnings)
{
    std::map<std::string, const ScriptClass*> byName;
    for (const ScriptClass* script : classes)
        byName.emplace(script->FullName(), script);
    for (const DescribedObject& object : file.objects)
        for (const DescribedField& field : object.fields)
            NoteStoredCalls(file, object, field, field.name, field.line, byName, warnings);
}
