#pragma once
// A folder of still images (.png, .jpg, .jpeg, .bmp, in file-name order)
// that stands in for what a camera sees: each image is decoded with FFmpeg
// when it is asked for and scaled to the frame size asked for, so a folder
// of any size costs one decoded frame at a time.
//
// Threading: one thread at a time. Ownership: plain value of file names.
#include <memory>
#include <string>
#include <vector>

#include "Kits/Media/Capture.h"

namespace media
{
// The image files of the folder, sorted by name; empty when the folder is
// missing or holds none.
std::vector<std::string> ListImageFiles(const std::string& folder);

class ImageFolder
{
public:
    // Null when the folder holds no image.
    static std::shared_ptr<ImageFolder> Open(const std::string& folder);
    size_t size() const { return m_Files.size(); }
    const std::string& file(size_t index) const { return m_Files[index % m_Files.size()]; }
    // Image `index` (modulo the count) as a BGRA frame of the given size with
    // `rowPadding` bytes after each row; null when it cannot be decoded.
    std::shared_ptr<const ImageBuffer> frame(size_t index, int width, int height, size_t rowPadding) const;

private:
    std::vector<std::string> m_Files;
};
}  // namespace media
