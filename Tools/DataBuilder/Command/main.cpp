// kyvex-databuilder: writes serialized files from a text description.
//   kyvex-databuilder <description> <output folder>
//   kyvex-databuilder --fuzz-seeds <folder>   (seed files for fuzzing the reader)
#include "Tools/DataBuilder/DataDescription.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: kyvex-databuilder <description> <output folder>\n"
                         "       kyvex-databuilder --fuzz-seeds <folder>\n");
    return 2;
}

bool WriteBytes(const std::string& path, const std::vector<UInt8>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    std::string folder = argv[2];
    ::mkdir(folder.c_str(), 0755);

    if (std::string(argv[1]) == "--fuzz-seeds")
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

    std::ifstream in(argv[1]);
    if (!in)
    {
        std::fprintf(stderr, "kyvex-databuilder: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    DataDescription description;
    std::string error;
    if (!ParseDataDescription(text.str(), description, error) || !BuildDataFolder(description, folder, error))
    {
        std::fprintf(stderr, "kyvex-databuilder: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
