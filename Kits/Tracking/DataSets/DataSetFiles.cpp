/*
 * Loads and saves a data set as its pair of files. Reading takes each file whole into memory,
 * parses both, then joins descriptions to images by name, so the order of records in the data file
 * does not matter and the result follows the description file. Writing splits the records into the
 * same two lists and formats each one. Failures come back as false with a message naming the file.
 */
#include "Kits/Tracking/DataSets/DataSetFiles.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tracking
{
namespace
{
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;  // larger files are refused unread

bool EndsWith(const std::string& s, const char* suffix)
{
    // The size test must come first: with a shorter s the unsigned subtraction would wrap round.
    std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Reads exactly size bytes (the file's size) from an open descriptor.
bool ReadAll(int fd, size_t size, std::vector<std::uint8_t>* bytes)
{
    bytes->resize(size);
    size_t done = 0;
    while (done < size)
    {
        // One read may return fewer bytes than asked for, so the loop continues from done. Zero
        // means the file ended before size bytes and counts as failure; an empty file never enters
        // the loop and succeeds.
        ssize_t n = ::read(fd, bytes->data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Opens without blocking and checks the type on the open descriptor, so a
// FIFO or device under the data set's name cannot stall the caller (opening
// a FIFO for reading waits for a writer) and a folder is named for what it is.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info = {};
    // The message doubles as the result: one branch sets it or the last clears it, so old text in
    // *error cannot pass for a failure. The size is checked before ReadAll allocates.
    if (fd < 0 || ::fstat(fd, &info) != 0)
        *error = "cannot open '" + path + "'";
    else if (!S_ISREG(info.st_mode))
        *error = "'" + path + "' is not a regular file";
    else if (std::uintmax_t(info.st_size) > kMaxFileBytes)
        *error = "'" + path + "' is too large";
    else if (!ReadAll(fd, size_t(info.st_size), bytes))
        *error = "cannot read '" + path + "'";
    else
        error->clear();
    if (fd >= 0)
        ::close(fd);
    return error->empty();
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The explicit flush brings out errors in buffered data, which the destructor would swallow.
    if (!out || !out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size)) || !out.flush())
    {
        *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}
}  // namespace

DataSetPaths DataSetPathsFor(const std::string& path)
{
    std::string base = path;
    // Only one ending is removed, and case counts: "a.dat" gives base "a", but "a.xml.dat" gives
    // "a.xml" and so "a.xml.xml".
    if (EndsWith(base, ".xml") || EndsWith(base, ".dat"))
        base.resize(base.size() - 4);
    return {base + ".xml", base + ".dat"};
}

bool ReadDataSetFiles(const std::string& path, std::vector<TargetRecord>* targets, std::string* error)
{
    targets->clear();
    DataSetPaths paths = DataSetPathsFor(path);
    std::vector<std::uint8_t> descriptionBytes, dataBytes;
    if (!ReadWholeFile(paths.description, &descriptionBytes, error) || !ReadWholeFile(paths.data, &dataBytes, error))
        return false;

    std::vector<TargetDescription> descriptions;
    std::string detail;
    if (!ParseDataSetDescription(std::string(descriptionBytes.begin(), descriptionBytes.end()), &descriptions, &detail))
    {
        *error = "'" + paths.description + "' " + detail;
        return false;
    }
    std::vector<TargetImage> images;
    if (!ParseDataSetData(dataBytes, &images, &detail))
    {
        *error = "'" + paths.data + "': " + detail;
        return false;
    }

    // Points into images, which must not grow or shrink until the join is done.
    std::map<std::string, TargetImage*> imagesByName;
    for (TargetImage& image : images)
        imagesByName[image.name] = &image;
    // Catches extra images, which the loop below would not notice. Equal counts also expose a
    // repeated image name: descriptions a, b with images a, a leave b without an image.
    if (images.size() != descriptions.size())
    {
        *error = "'" + paths.description + "' lists " + std::to_string(descriptions.size()) + " targets but '" +
                 paths.data + "' holds " + std::to_string(images.size());
        return false;
    }
    for (TargetDescription& description : descriptions)
    {
        auto it = imagesByName.find(description.name);
        if (it == imagesByName.end())
        {
            *error = "target '" + description.name + "' has no image in '" + paths.data + "'";
            // Earlier passes may have added records; a failed read hands back none.
            targets->clear();
            return false;
        }
        targets->push_back({std::move(description), std::move(*it->second)});
    }
    return true;
}

bool WriteDataSetFiles(const std::string& path, const std::vector<TargetRecord>& targets, std::string* error)
{
    DataSetPaths paths = DataSetPathsFor(path);
    std::vector<TargetDescription> descriptions;
    std::vector<TargetImage> images;
    for (const TargetRecord& target : targets)
    {
        descriptions.push_back(target.description);
        images.push_back(target.image);
        // The description's name wins, so the two files agree whatever image.name held.
        images.back().name = target.description.name;
    }
    std::string description = FormatDataSetDescription(descriptions);
    std::vector<std::uint8_t> data = FormatDataSetData(images);
    return WriteWholeFile(paths.description, description.data(), description.size(), error) &&
           WriteWholeFile(paths.data, data.data(), data.size(), error);
}
}  // namespace tracking
