/*
 * Answers questions about the installed application from the main bundle's information dictionary
 * and its embedded provisioning profile, and keeps the answers in one function-local static cache.
 * The text getters fill their slot on demand, without a lock. The install mode has its own mutex
 * and passes through two steps: ComputeInstallMode reads the profile file, then
 * InstallModeOfProvisioningProfile judges its text.
 */
#include "Runtime/Platform/Application/ApplicationInfo.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "Kits/HostOS/Core/PropertyList.h"
#include "Kits/HostOS/Storage/Bundle.h"

namespace
{
struct ApplicationInfoCache
{
    std::string bundleIdentifier;
    std::string version;
    std::mutex installModeMutex;
    // Empty means not computed yet. Mode 0 is stored like any other, so a bundle without a profile
    // is examined once.
    std::optional<int> installMode;
    // Set on the first request even when no name is found, so an absent name is not looked up
    // again.
    bool launchStoryboardRead = false;
    std::optional<std::string> launchStoryboard;
};

ApplicationInfoCache& Cache()
{
    static ApplicationInfoCache cache;
    return cache;
}

// Null when the key is missing or its value is not a string.
const std::string* InfoString(const hostos::Bundle& bundle, const char* key)
{
    const hostos::PlistValue* value = bundle.objectForInfoDictionaryKey(key);
    return value ? value->asString() : nullptr;
}

// A missing value and one that is not a boolean both count as false.
bool IsTrue(const hostos::PlistValue* value)
{
    return value != nullptr && value->asBool() != nullptr && *value->asBool();
}

int ComputeInstallMode()
{
    const hostos::Bundle* bundle = hostos::Bundle::mainBundle();
    const std::string path = bundle ? bundle->pathForResource("embedded", "mobileprovision") : std::string();
    if (path.empty())
        return 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    // Bytes are Latin-1 characters one for one, so the text needs no conversion.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return InstallModeOfProvisioningProfile(text);
}
}

std::string GetApplicationBundleIdentifier()
{
    ApplicationInfoCache& cache = Cache();
    if (cache.bundleIdentifier.empty())
        if (const hostos::Bundle* bundle = hostos::Bundle::mainBundle())
            cache.bundleIdentifier = bundle->bundleIdentifier();
    return cache.bundleIdentifier;
}

std::string GetApplicationVersion()
{
    ApplicationInfoCache& cache = Cache();
    if (cache.version.empty())
        if (const hostos::Bundle* bundle = hostos::Bundle::mainBundle())
        {
            const std::string* version = InfoString(*bundle, "CFBundleVersion");
            if (version == nullptr)
                version = InfoString(*bundle, "CFBundleShortVersionString");
            if (version != nullptr)
                cache.version = *version;
        }
    return cache.version;
}

int InstallModeOfProvisioningProfile(const std::string& profileText)
{
    // The property list sits between "<plist" and "</plist>" inside the signed envelope.
    const size_t start = std::min(profileText.find("<plist"), profileText.size());
    // Without an opening tag, start equals the text's size, so substr below yields an empty string
    // instead of throwing.
    const size_t end = profileText.find("</plist>", start);
    // The cut stops before the closing tag, which is then added back: "ab<plist>x</plist>cd" has
    // start 2 and end 10 and gives "<plist>x</plist>".
    const std::string plist = profileText.substr(start, end == std::string::npos ? std::string::npos : end - start) + "</plist>";
    hostos::PlistValue parsed;
    std::string error;
    if (!hostos::parsePropertyList(plist, parsed, error) || parsed.asDictionary() == nullptr)
        return 0;
    if (parsed.asDictionary()->empty())
        return 1;
    // Tested before the device list, so a profile that has both answers 4.
    if (IsTrue(parsed.find("ProvisionsAllDevices")))
        return 4;
    const hostos::PlistValue* devices = parsed.find("ProvisionedDevices");
    // An empty list counts as no list and falls through to 1.
    if (devices != nullptr && devices->asArray() != nullptr && !devices->asArray()->empty())
    {
        const hostos::PlistValue* entitlements = parsed.find("Entitlements");
        return IsTrue(entitlements ? entitlements->find("get-task-allow") : nullptr) ? 2 : 3;
    }
    return 1;
}

int GetApplicationInstallMode()
{
    ApplicationInfoCache& cache = Cache();
    // Held while the profile is read, so threads asking together wait for one computation.
    std::lock_guard<std::mutex> lock(cache.installModeMutex);
    if (!cache.installMode)
        cache.installMode = ComputeInstallMode();
    return *cache.installMode;
}

int GetApplicationSandboxType()
{
    return 0;
}

const char* GetLaunchStoryboardName()
{
    ApplicationInfoCache& cache = Cache();
    if (!cache.launchStoryboardRead)
    {
        cache.launchStoryboardRead = true;
        if (const hostos::Bundle* bundle = hostos::Bundle::mainBundle())
            if (const std::string* name = InfoString(*bundle, "UILaunchStoryboardName"))
                cache.launchStoryboard = *name;
    }
    // The pointer leads into the cache and holds until ResetApplicationInfoCaches.
    return cache.launchStoryboard ? cache.launchStoryboard->c_str() : nullptr;
}

void ResetApplicationInfoCaches()
{
    ApplicationInfoCache& cache = Cache();
    cache.bundleIdentifier.clear();
    cache.version.clear();
    {
        std::lock_guard<std::mutex> lock(cache.installModeMutex);
        cache.installMode.reset();
    }
    cache.launchStoryboardRead = false;
    cache.launchStoryboard.reset();
}
