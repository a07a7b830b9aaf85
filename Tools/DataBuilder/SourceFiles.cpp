/*
 * Reads a whole regular file into a byte vector or a string, through one template that first
 * empties the caller's container.
 */
#include "Tools/DataBuilder/SourceFiles.h"

#include <cstdio>
#include <sys/stat.h>

namespace
{
template<class Bytes>
bool ReadRegularFile(const std::string& path, Bytes& bytes)
{
    bytes.clear();
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char buffer[65536];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    // fread returns 0 at the end of the file and on an error alike; only ferror, asked before the
    // close, tells them apart.
    const bool complete = !std::ferror(file);
    std::fclose(file);
    return complete;
}
}

bool ReadSourceFile(const std::string& path, std::vector<char>& bytes)
{
    return ReadRegularFile(path, bytes);
}

bool ReadSourceFile(const std::string& path, std::string& text)
{
    return ReadRegularFile(path, text);
}
