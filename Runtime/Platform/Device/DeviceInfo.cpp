/*
 * Collects facts about the device from the host's system, device and advertising interfaces and
 * keeps them in one function-local static cache. The getters build on each other: the density
 * comes from the generation, the generation from the model text, and the unique identifier from
 * the vendor identifier. Text answers are returned as pointers into the cache, so they hold only
 * until their slot is assigned again or reset. The analytics getters first ask an installed query
 * whether they may answer.
 */
#include "Runtime/Platform/Device/DeviceInfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "Kits/HostOS/Core/SystemInfo.h"
#include "Kits/HostOS/Device/AdvertisingIdentifierManager.h"
#include "Kits/HostOS/Device/Device.h"

namespace
{
struct DeviceInfoCache
{
    // An empty optional means not answered yet, which keeps it distinct from an answer that is an
    // empty text.
    std::optional<std::string> model;
    std::optional<std::string> systemName;
    std::optional<std::string> systemVersion;
    std::optional<std::string> vendorIdentifier;
    std::optional<std::string> deviceUniqueIdentifier;
    std::optional<std::string> advertisingIdentifier;
    // The numbers have no separate flag: each starts at a value that its getter takes as not known
    // yet, and ResetDeviceInfoCaches must restore those same values.
    std::atomic<int> generation{0};
    std::atomic<float> dpi{-1.0f};
    std::atomic<int> processorCount{-1};
    std::atomic<int> memoryMB{0};
};

// While no query is installed, AdsEnabled counts the ads settings as disabled.
bool (*gAdsSettingsEnabled)() = nullptr;

bool AdsEnabled() { return gAdsSettingsEnabled != nullptr && gAdsSettingsEnabled(); }

DeviceInfoCache& Cache()
{
    static DeviceInfoCache cache;
    return cache;
}

const char* CachedText(std::optional<std::string>& slot)
{
    return slot ? slot->c_str() : nullptr;
}

bool BeginsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The number after the comma of a model identifier (leading digits; 0 without any).
int ModelMinorNumber(const std::string& model)
{
    const size_t comma = model.find(',');
    return comma == std::string::npos ? 0 : std::atoi(model.c_str() + comma + 1);
}

struct GenerationDensity
{
    int generation;
    float dpi;
};
// Rows are not sorted by generation; the lookup scans from the start. The three unknown-family
// values have rows of their own, so a new model of a known family still gets a density, while
// kDeviceGenerationUnknown has none and ends at -1.
const GenerationDensity kDensities[] = {
    {3, 163},  {8, 326},  {11, 326}, {13, 326}, {17, 326}, {18, 326}, {21, 326}, {22, 401}, {9, 326},
    {14, 326}, {10, 132}, {15, 163}, {12, 264}, {16, 264}, {19, 264}, {20, 326}, {23, 326}, {24, 264},
    {kDeviceGenerationUnknowniPhone, 326}, {kDeviceGenerationUnknowniPad, 264}, {kDeviceGenerationUnknowniPod, 326},
};
}

// Specific models are tested before the bare family names, because "iPhone", "iPad" and "iPod"
// would match those models too. A new model therefore belongs above the family tests.
int DeviceGenerationOfModel(const std::string& m)
{
    const int n = ModelMinorNumber(m);
    if (m == "iPhone2,1") return 3;
    if (BeginsWith(m, "iPhone3,")) return 8;
    if (BeginsWith(m, "iPhone4,")) return 11;
    // The number after the comma splits the family: "iPhone5,2" gives 13, "iPhone5,3" gives 17.
    if (BeginsWith(m, "iPhone5,")) return n < 3 ? 13 : 17;
    if (BeginsWith(m, "iPhone6,")) return 18;
    if (BeginsWith(m, "iPhone7,2")) return 21;
    if (BeginsWith(m, "iPhone7,1")) return 22;
    if (m == "iPod4,1") return 9;
    if (BeginsWith(m, "iPod5,")) return 14;
    if (BeginsWith(m, "iPad2,")) return n < 5 ? 10 : 15;
    if (BeginsWith(m, "iPad3,")) return n < 4 ? 12 : 16;
    // Three ranges: "iPad4,3" gives 19, "iPad4,4" to "iPad4,6" give 20, and "iPad4,7" gives 23.
    if (BeginsWith(m, "iPad4,")) return n < 4 ? 19 : n < 7 ? 20 : 23;
    // "iPad5,1" and "iPad5,2" fail this test and end as an unknown iPad.
    if (BeginsWith(m, "iPad5,") && n >= 3) return 24;
    if (BeginsWith(m, "iPhone")) return kDeviceGenerationUnknowniPhone;
    if (BeginsWith(m, "iPad")) return kDeviceGenerationUnknowniPad;
    if (BeginsWith(m, "iPod")) return kDeviceGenerationUnknowniPod;
    return kDeviceGenerationUnknown;
}

float DeviceDPIOfGeneration(int generation)
{
    for (const GenerationDensity& row : kDensities)
        if (row.generation == generation)
            return row.dpi;
    return -1.0f;
}

const char* GetDeviceModel()
{
    DeviceInfoCache& cache = Cache();
    if (!cache.model)
        cache.model = hostos::machineModel();
    return cache.model->c_str();
}

int GetDeviceGeneration()
{
    DeviceInfoCache& cache = Cache();
    int generation = cache.generation.load();
    if (generation == kDeviceGenerationUnknown)
    {
        generation = DeviceGenerationOfModel(GetDeviceModel());
        cache.generation.store(generation);
    }
    return generation;
}

// For example, model "iPhone7,1" has generation 22, whose row gives 401.
float GetDeviceDPI()
{
    DeviceInfoCache& cache = Cache();
    float dpi = cache.dpi.load();
    if (dpi < 0.0f)
    {
        dpi = DeviceDPIOfGeneration(GetDeviceGeneration());
        if (dpi >= 0.0f)
            cache.dpi.store(dpi);
    }
    return dpi;
}

const char* GetSystemName()
{
    // Without a current device the slot stays empty, so the next call asks again.
    DeviceInfoCache& cache = Cache();
    if (!cache.systemName)
        if (hostos::Device* device = hostos::Device::currentOrNull())
            cache.systemName = device->systemName();
    return CachedText(cache.systemName);
}

const char* GetSystemVersion()
{
    DeviceInfoCache& cache = Cache();
    if (!cache.systemVersion)
        if (hostos::Device* device = hostos::Device::currentOrNull())
            cache.systemVersion = device->systemVersion();
    return CachedText(cache.systemVersion);
}

std::string GetOperatingSystem()
{
    const char* name = GetSystemName();
    const char* version = GetSystemVersion();
    // A missing part is written as "(null)", since building a std::string from a null pointer is
    // undefined.
    return std::string(name ? name : "(null)") + " " + (version ? version : "(null)");
}

std::string GetProcessorType()
{
    const std::string architecture = hostos::architectureName();
    return architecture.empty() ? "UNKNOWN" : architecture;
}

int GetProcessorCount()
{
    DeviceInfoCache& cache = Cache();
    int count = cache.processorCount.load();
    // Covers the starting -1 and also a stored count of zero or less, which is asked again.
    if (count <= 0)
    {
        count = hostos::processorCount();
        cache.processorCount.store(count);
    }
    return count;
}

int GetPhysicalMemoryMB()
{
    DeviceInfoCache& cache = Cache();
    int megabytes = cache.memoryMB.load();
    if (megabytes == 0)
    {
        // Bytes become whole MiB and the remainder is dropped: 1073741824 bytes give 1024.
        megabytes = static_cast<int>(hostos::physicalMemoryBytes() / 1048576u);
        cache.memoryMB.store(megabytes);
    }
    return megabytes;
}

const char* GetVendorIdentifier()
{
    DeviceInfoCache& cache = Cache();
    if (!cache.vendorIdentifier)
        if (hostos::Device* device = hostos::Device::currentOrNull())
        {
            std::string identifier = device->identifierForVendor();
            // An empty identifier is not stored, so a later call can still get the real one.
            if (!identifier.empty())
                cache.vendorIdentifier = identifier;
        }
    return CachedText(cache.vendorIdentifier);
}

// Keeps its own copy of the vendor identifier, taken on the first call that finds one.
const char* GetDeviceUniqueIdentifier()
{
    DeviceInfoCache& cache = Cache();
    if (!cache.deviceUniqueIdentifier)
        if (const char* vendor = GetVendorIdentifier())
            cache.deviceUniqueIdentifier = vendor;
    return CachedText(cache.deviceUniqueIdentifier);
}

const char* GetAdvertisingIdentifier()
{
    DeviceInfoCache& cache = Cache();
    if (hostos::AdvertisingIdentifierManager* manager = hostos::AdvertisingIdentifierManager::sharedManager())
        if (!cache.advertisingIdentifier || *cache.advertisingIdentifier != manager->advertisingIdentifier())
            cache.advertisingIdentifier = manager->advertisingIdentifier();
    return CachedText(cache.advertisingIdentifier);
}

bool IsAdvertisingTrackingEnabled()
{
    hostos::AdvertisingIdentifierManager* manager = hostos::AdvertisingIdentifierManager::sharedManager();
    return manager != nullptr && manager->isAdvertisingTrackingEnabled();
}

void SetAdsSettingsEnabledQuery(bool (*query)()) { gAdsSettingsEnabled = query; }

const char* GetAnalyticsAdvertisingIdentifier() { return AdsEnabled() ? GetAdvertisingIdentifier() : nullptr; }

bool GetAnalyticsAdvertisingTrackingEnabled() { return AdsEnabled() && IsAdvertisingTrackingEnabled(); }

// Every text pointer handed out before this call becomes invalid. The installed ads query is not a
// cached answer and stays in place.
void ResetDeviceInfoCaches()
{
    DeviceInfoCache& cache = Cache();
    cache.model.reset();
    cache.systemName.reset();
    cache.systemVersion.reset();
    cache.vendorIdentifier.reset();
    cache.deviceUniqueIdentifier.reset();
    cache.advertisingIdentifier.reset();
    cache.generation.store(kDeviceGenerationUnknown);
    cache.dpi.store(-1.0f);
    cache.processorCount.store(-1);
    cache.memoryMB.store(0);
}
