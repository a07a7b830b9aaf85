#pragma once
// A data set of image targets: loaded from a description and a data file
// (see DataSetFiles.h), then activated in the ObjectTracker so that its
// targets are searched for in camera frames. Created and owned by the
// ObjectTracker. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "Kits/Tracking/Trackable.h"
#include "Kits/Tracking/TrackingTypes.h"

namespace tracking
{
struct DataSetTarget;
class ObjectTracker;

class DataSet
{
public:
    DataSet();
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // True when both files of the data set exist. Only kStorageAbsolute is
    // supported, and its path must be absolute.
    static bool Exists(const std::string& path, int storageType);

    // Loads the targets once. On failure returns false, logs the reason,
    // keeps it in GetLastError() and leaves the data set empty.
    bool Load(const std::string& path, int storageType);
    const std::string& GetLastError() const { return m_LastError; }
    const std::string& GetPath() const { return m_Path; }
    bool IsLoaded() const { return !m_Targets.empty(); }
    bool IsActive() const { return m_Active; }

    size_t GetTrackableCount() const { return m_Targets.size(); }
    Trackable* GetTrackable(size_t index);
    Trackable* FindTrackable(const std::string& name);

private:
    friend class ObjectTracker;

    bool Fail(const std::string& message);

    std::string m_Path;
    std::string m_LastError;
    bool m_Active = false;
    std::vector<std::unique_ptr<DataSetTarget>> m_Targets;
};
}  // namespace tracking
