/*
 * Turns a pair of data set files into targets that callers look up by index or name. Load checks
 * the path, has ReadDataSetFiles produce the records, then builds one DataSetTarget per record.
 * Failures go through Fail, which stores and logs the message. A set counts as loaded once it
 * holds a target, so a set can be loaded successfully only once, while a failed first attempt may
 * be repeated.
 */
#include "Kits/Tracking/DataSets/DataSet.h"

#include <filesystem>

#include "Kits/Tracking/DataSets/DataSetFiles.h"
#include "Kits/Tracking/DataSets/DataSetTarget.h"
#include "Kits/Tracking/TrackingLog.h"

namespace tracking
{
namespace
{
constexpr int kMinUsefulFeatures = 30;  // below this a page is unlikely ever to be found

// The reason is returned without logging: Load reports it, Exists drops it.
bool IsAbsolutePathStorage(const std::string& path, int storageType, std::string* error)
{
    if (storageType != kStorageAbsolute)
    {
        *error = "unsupported storage type " + std::to_string(storageType) + " (only absolute paths, 2)";
        return false;
    }
    if (path.empty() || path[0] != '/')
    {
        *error = "'" + path + "' is not an absolute path";
        return false;
    }
    return true;
}
}  // namespace

DataSet::DataSet() = default;
DataSet::~DataSet() = default;

bool DataSet::Exists(const std::string& path, int storageType)
{
    std::string error;
    if (!IsAbsolutePathStorage(path, storageType, &error))
        return false;
    DataSetPaths paths = DataSetPathsFor(path);
    // With an error code, a missing or unreachable path gives false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(paths.description, ec) && std::filesystem::is_regular_file(paths.data, ec);
}

bool DataSet::Load(const std::string& path, int storageType)
{
    if (IsLoaded())
        return Fail("Data set '" + m_Path + "' is already loaded; create a new data set for '" + path + "'");
    std::string error;
    if (!IsAbsolutePathStorage(path, storageType, &error))
        return Fail("Failed to load data set: " + error);
    std::vector<TargetRecord> records;
    if (!ReadDataSetFiles(path, &records, &error))
        return Fail("Failed to load data set: " + error);

    // Weak targets are still loaded and only warned about, with the feature count taking
    // precedence over coverage. The percentage is rounded to nearest: coverage 0.256 gives
    // int(26.1), logged as 26%.
    for (const TargetRecord& record : records)
    {
        m_Targets.push_back(std::make_unique<DataSetTarget>(record));
        const TargetModel& model = m_Targets.back()->model;
        if (model.descriptors.rows < kMinUsefulFeatures)
            Log(LogLevel::kWarning, "Target '" + record.description.name + "' has only " +
                                        std::to_string(model.descriptors.rows) + " features and may never be found");
        else if (model.coverage < kMinModelCoverage)
            Log(LogLevel::kWarning, "Target '" + record.description.name + "' has features over only " +
                                        std::to_string(int(model.coverage * 100 + 0.5f)) +
                                        "% of its area; its pose is less precise away from them");
    }
    m_Path = path;
    m_LastError.clear();
    return true;
}

// The pointer leads into a target held by unique_ptr, so it lives as long as the data set.
Trackable* DataSet::GetTrackable(size_t index)
{
    return index < m_Targets.size() ? &m_Targets[index]->trackable : nullptr;
}

Trackable* DataSet::FindTrackable(const std::string& name)
{
    for (auto& target : m_Targets)
    {
        if (target->trackable.GetName() == name)
            return &target->trackable;
    }
    return nullptr;
}

// Returns false so that a caller can report and leave in one statement.
bool DataSet::Fail(const std::string& message)
{
    m_LastError = message;
    Log(LogLevel::kError, message);
    return false;
}
}  // namespace tracking
