#pragma once
// A data set on disk: "<base>.xml" (description) beside "<base>.dat" (target
// images), found by the same base name. Reading checks both files and that
// they list the same targets; writing produces both (the data-set tool and
// the tests use it). Plain functions: safe on any thread.

#include <string>
#include <vector>

#include "Kits/Tracking/DataSets/DataSetData.h"
#include "Kits/Tracking/DataSets/DataSetDescription.h"

namespace tracking
{
struct DataSetPaths
{
    std::string description;  // "<base>.xml"
    std::string data;         // "<base>.dat"
};

// The path may name either file or the base name without extension.
DataSetPaths DataSetPathsFor(const std::string& path);

struct TargetRecord
{
    TargetDescription description;
    TargetImage image;  // image.name equals description.name
};

bool ReadDataSetFiles(const std::string& path, std::vector<TargetRecord>* targets, std::string* error);
bool WriteDataSetFiles(const std::string& path, const std::vector<TargetRecord>& targets, std::string* error);
}  // namespace tracking
