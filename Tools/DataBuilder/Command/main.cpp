// kyvex-databuilder: writes a data folder's serialized files from a text
// description (see docs/scenes.md).
//   kyvex-databuilder [--managed FOLDER] [--resources FILE] <description> <output folder>
//   kyvex-databuilder --fuzz-seeds <folder>   (seed files for fuzzing the reader)
// Paths in the description are relative to its folder. A `scripts` line
// compiles against the engine's "Managed" folder: --managed, else the build's
// (Data/Managed beside this command's bin folder), and the managers line lists
// the built-in resource file --resources names, else the build's (Data/"kyvex
// default resources"); the script-class lister
// is ListScriptClasses.exe beside this command. Objects written by hand are
// checked against the engine's classes, which this command links.
#include "Runtime/Physics/PhysicsModule.h"
#include "Tools/DataBuilder/DataDescription.h"
#include "Tools/DataBuilder/SourceFiles.h"
#include "Tools/EngineClasses/CommandWriters.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace
{
const char* const kUsage =
    "usage: kyvex-databuilder [--managed FOLDER] [--resources FILE] <description> <output folder>\n"
    "       kyvex-databuilder --fuzz-seeds <folder>\n"
    "  --managed FOLDER  the engine's Managed folder (KyvexEngine.dll and its runtime root)\n"
    "                    that a scripts line compiles against; default: the build's\n"
    "  --resources FILE  the built-in resource file whose shaders, fonts, materials and\n"
    "                    textures the managers line lists; default: the build's\n";

int Usage(int status)
{
    std::fputs(kUsage, status == 0 ? stdout : stderr);
    return status;
}

bool WriteBytes(const std::string& path, const std::vector<UInt8>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int WriteFuzzSeeds(const std::string& folder)
{
    std::vector<std::vector<UInt8>> seeds = MakeFuzzSeedFiles();
    for (size_t i = 0; i < seeds.size(); ++i)
        if (!WriteBytes(folder + "/seed" + std::to_string(i), seeds[i]))
        {
            std::fprintf(stderr, "kyvex-databuilder: cannot write into %s\n", folder.c_str());
            return 1;
        }
    return 0;
}

// The output folder, made when it is not there yet (with the folders above
// it); one that exists as something other than a folder is refused here
// rather than by whichever file would be written first.
bool MakeOutputFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (std::filesystem::is_directory(folder))
        return true;
    std::fprintf(stderr, "kyvex-databuilder: cannot make the output folder %s: %s\n", folder.c_str(),
                 std::filesystem::exists(folder) ? "it is a file" : error.message().c_str());
    return false;
}

// A description without a single file line builds nothing: most likely the
// wrong file was given, which is worth saying rather than writing an
// empty folder.
bool DescribesAFile(const DataDescription& description, std::string& error)
{
    if (!description.files.empty())
        return true;
    error = "describes no file (a description starts with a 'file <name>' line)";
    return false;
}

int DescriptionError(const std::string& descriptionPath, const std::string& error)
{
    std::fprintf(stderr, "kyvex-databuilder: %s: %s\n", descriptionPath.c_str(), error.c_str());
    return 1;
}

// The folder of this executable.
std::filesystem::path CommandFolder(const char* argv0)
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::absolute(argv0) : self).parent_path();
}
}

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))
        return Usage(0);
    const std::filesystem::path commandFolder = CommandFolder(argv[0]);
    DataBuildContext context;
    context.engineManagedFolder = (commandFolder.parent_path() / "Data" / "Managed").string();
    context.scriptClassLister = (commandFolder / "ListScriptClasses.exe").string();
    SetCommandWriters(context);
    context.builtinResourcesFile = (commandFolder.parent_path() / "Data" / "kyvex default resources").string();
    while (arguments.size() >= 4 && (arguments[0] == "--managed" || arguments[0] == "--resources"))
    {
        (arguments[0] == "--managed" ? context.engineManagedFolder : context.builtinResourcesFile) = arguments[1];
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.size() != 2 || (arguments[0] != "--fuzz-seeds" && arguments[0].rfind("--", 0) == 0))
        return Usage(2);
    const std::string& folder = arguments[1];
    if (arguments[0] == "--fuzz-seeds")
        return MakeOutputFolder(folder) ? WriteFuzzSeeds(folder) : 1;

    const std::string& descriptionPath = arguments[0];
    std::string text;
    if (!ReadSourceFile(descriptionPath, text))
    {
        std::fprintf(stderr, "kyvex-databuilder: cannot read %s (no such file, or not a file)\n",
                     descriptionPath.c_str());
        return 1;
    }
    context.descriptionFolder = std::filesystem::path(descriptionPath).parent_path().string();
    if (context.descriptionFolder.empty())
        context.descriptionFolder = ".";
    DataDescription description;
    std::string error;
    // The output folder is made once the description reads, so that a
    // description with a mistake leaves no empty folder behind.
    if (!ParseDataDescription(text, description, error) || !DescribesAFile(description, error))
        return DescriptionError(descriptionPath, error);
    if (!MakeOutputFolder(folder))
        return 1;
    // Meshes for colliders are written with their collision meshes, cooked
    // by the physics module as the player would cook them.
    std::vector<std::string> warnings;
    context.warnings = &warnings;
    CreatePhysicsModule();
    const bool built = BuildDataFolder(description, folder, error, context);
    DestroyPhysicsModule();
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "kyvex-databuilder: %s: %s\n", descriptionPath.c_str(), warning.c_str());
    return built ? 0 : DescriptionError(descriptionPath, error);
}
