// kyvex-archive-fixture: writes a streamed bundle archive from a data
// description.
//   kyvex-archive-fixture <description> <archive>
// The described serialized files become the archive's files, in order,
// under their names, in one LZMA-compressed payload; a file whose audio
// lines fill a resource file is followed by that file. Every line builds as
// the data builder command builds it (images, sounds and fonts read from
// paths relative to the description's folder, hand-written objects checked
// against the engine's classes), so a bundle can carry what a scene can
// but scripts, which only a data folder compiles.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Runtime/Archives/Tests/ArchiveBuilder.h"
#include "Runtime/Bundles/AssetBundleManager.h"
#include "Tools/DataBuilder/DataDescription.h"
#include "Tools/EngineClasses/CommandWriters.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: kyvex-archive-fixture <description> <archive>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    DataDescription description;
    std::string error;
    if (!in || !ParseDataDescription(text.str(), description, error))
    {
        std::fprintf(stderr, "kyvex-archive-fixture: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    DataBuildContext context;
    SetCommandWriters(context);
    const std::filesystem::path folder = std::filesystem::path(argv[1]).parent_path();
    context.descriptionFolder = folder.empty() ? std::filesystem::path(".") : folder;
    // The clips' samples are read from the archive the bundle loads from.
    if (!description.files.empty())
        context.resourceFolder = GetArchivePathPrefix(description.files.front().name);
    ArchiveBuilder builder;
    for (const DescribedFile& file : description.files)
    {
        // Only a data folder compiles scripts; here the line would be dropped.
        // A bundle's script component reaches a data folder's class through
        // a MonoScript of the bundle, which both messages point to.
        if (!file.scripts.empty())
        {
            std::fprintf(stderr,
                         "kyvex-archive-fixture: %s: line %d: scripts: a bundle carries no assemblies; compile the "
                         "scripts into the data folder with kyvex-databuilder and give the bundle a MonoScript "
                         "object naming each class and its assembly\n",
                         argv[1], file.scripts.front().line);
            return 1;
        }
        for (const DescribedObject& object : file.objects)
            if (!object.scriptClass.empty())
            {
                std::fprintf(stderr,
                             "kyvex-archive-fixture: %s: line %d: object %lld names the script class '%s', which a "
                             "bundle cannot look up: describe a MonoScript object naming the class and the data "
                             "folder's assembly, a script line for it, and point the component at both\n",
                             argv[1], object.line, static_cast<long long>(object.localIdentifier),
                             object.scriptClass.c_str());
                return 1;
            }
        std::vector<UInt8> bytes, resource;
        if (!BuildDescribedFile(file, bytes, error, context, &resource))
        {
            std::fprintf(stderr, "kyvex-archive-fixture: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        builder.files.push_back({file.name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
        if (!resource.empty())
            builder.files.push_back({ResourceFileName(file.name), std::vector<uint8_t>(resource.begin(), resource.end())});
    }
    const std::vector<uint8_t> archive = builder.Build();
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    return out ? 0 : 1;
}
