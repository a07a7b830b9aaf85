// kyvex-archive-fixture: writes a streamed bundle archive for the player
// checks.
//   kyvex-archive-fixture <description> <archive>
// The described serialized files become the archive's files, in order,
// under their names, in one LZMA-compressed payload.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Runtime/Archives/Tests/ArchiveBuilder.h"
#include "Tools/DataBuilder/DataDescription.h"
#include "Tools/TerrainImport/TerrainDataWriter.h"
#include "Tools/TextureImport/TextureFromPixels.h"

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
    // Generated textures and terrains may go into a bundle.
    DataBuildContext context;
    context.writePixels = WriteTextureFromPixels;
    context.writeTerrain = WriteTerrainData;
    ArchiveBuilder builder;
    for (const DescribedFile& file : description.files)
    {
        std::vector<UInt8> bytes;
        if (!BuildDescribedFile(file, bytes, error, context))
        {
            std::fprintf(stderr, "kyvex-archive-fixture: %s\n", error.c_str());
            return 1;
        }
        builder.files.push_back({file.name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    const std::vector<uint8_t> archive = builder.Build();
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    return out ? 0 : 1;
}
