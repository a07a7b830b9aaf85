#pragma once
// Makes a data set's target image from a picture file (PNG, JPEG, BMP), for
// tools that build data sets from printed pages. The picture becomes 8-bit
// grey, scaled down so its longer side is at most kStoredImageMaxSide
// pixels: the tracker works on smaller images, so more would only make the
// data file larger. Plain function: safe on any thread.

#include <string>

#include "Kits/Tracking/DataSets/DataSetData.h"

namespace tracking
{
constexpr int kStoredImageMaxSide = 1024;  // pixels

// False with a reason when the file cannot be read or is too small a picture.
bool ReadTargetImage(const std::string& path, const std::string& name, TargetImage* image, std::string* error);
}  // namespace tracking
