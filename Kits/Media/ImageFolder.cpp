/*
 * Serves a directory's images as camera frames of the size asked for. Open lists and sorts the
 * paths once, so files added later are not seen; frame then reads the file its index falls on and
 * has libswscale resize it.
 */
#include "Kits/Media/ImageFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

extern "C" {
#include <libswscale/swscale.h>
}

#include "Kits/Media/AssetReader.h"

namespace media
{
namespace
{
bool IsImageFile(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    // Lets "A.JPG" match too; the unsigned char matters because tolower is undefined for negative
    // values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}
}  // namespace

std::vector<std::string> ListImageFiles(const std::string& folder)
{
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && IsImageFile(entry.path()))
            files.push_back(entry.path().string());
    if (ec)
        files.clear();
    // Directory order is unspecified, so sorting makes the sequence repeatable. It compares
    // characters, not numbers: "10.png" comes before "2.png".
    std::sort(files.begin(), files.end());
    return files;
}

std::shared_ptr<ImageFolder> ImageFolder::Open(const std::string& folder)
{
    std::vector<std::string> files = ListImageFiles(folder);
    // file() takes the index modulo the count, so a folder object must hold at least one path.
    if (files.empty())
        return nullptr;
    auto result = std::make_shared<ImageFolder>();
    result->m_Files = std::move(files);
    return result;
}

std::shared_ptr<const ImageBuffer> ImageFolder::frame(size_t index, int width, int height, size_t rowPadding) const
{
    std::shared_ptr<const ImageBuffer> image = AssetReader::ReadStillImage(file(index));
    // On null, CaptureDevice::CaptureFrame falls back to its pattern.
    if (!image || width <= 0 || height <= 0)
        return nullptr;
    auto scaled = std::make_shared<ImageBuffer>();
    scaled->width = width;
    scaled->height = height;
    scaled->rowBytes = size_t(width) * 4 + rowPadding;
    scaled->bytes.assign(scaled->rowBytes * height, 0);
    // Width and height scale independently: 640x480 shown at 1280x720 is stretched 2 times across
    // and 1.5 times down.
    SwsContext* scale = sws_getContext(image->width, image->height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_BGRA,
                                       SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scale)
        return nullptr;
    const uint8_t* source[1] = {image->bytes.data()};
    const int sourceStride[1] = {int(image->rowBytes)};
    uint8_t* destination[1] = {scaled->bytes.data()};
    const int destinationStride[1] = {int(scaled->rowBytes)};
    sws_scale(scale, source, sourceStride, 0, image->height, destination, destinationStride);
    sws_freeContext(scale);
    return scaled;
}
}  // namespace media
