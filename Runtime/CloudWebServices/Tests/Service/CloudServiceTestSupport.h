#pragma once
// The cloud tests of whole services: the manager in its context slot over a
// persistent data folder of the test's own, the scripted download platform,
// and a listener that records what the services report.
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/CloudWebServices/Service/CloudWebServicesManager.h"
#include "Runtime/CloudWebServices/Tests/CloudTestSupport.h"

namespace cloud_test
{
class RecordingServiceListener final : public ICloudServiceListener
{
public:
    struct Download
    {
        std::string fileName, etag;
        bool changed;
        int32_t responseCode;
    };
    void OnFileDownloaded(const std::string& fileName, const std::string& etag, bool changed,
                          int32_t responseCode) override
    {
        downloads.push_back({fileName, etag, changed, responseCode});
    }
    void OnFileRestored(const std::string& fileName, const std::string& content, bool restored) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        restores.push_back(fileName + "=" + (restored ? content : "(none)"));
    }

    std::vector<Download> downloads;
    std::mutex mutex;
    std::vector<std::string> restores; // written on the worker
};

class CloudServiceTest : public CloudTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // <persistent data>/Kyvex/<project>/<service>, and a file in it.
    std::string ServiceFolder(const std::string& project = "project", const std::string& service = "Analytics") const;
    std::string PersistentFolder() const { return Temp("home/Documents"); }
    // An initialized handler of the type under the project.
    CloudServiceHandler& Service(int32_t type = kCloudServiceAnalytics, const std::string& project = "project");
    // The handler's worker work and the main-thread tasks it hands on, settled.
    void Settle(CloudServiceHandler& handler);
    // One frame of the player loop's cloud step, with the worker's work settled.
    void Frame(CloudServiceHandler& handler);

    CloudWebServicesManager* m_Manager = nullptr;
};
}
