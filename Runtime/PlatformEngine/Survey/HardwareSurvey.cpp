#include "Runtime/PlatformEngine/Survey/HardwareSurvey.h"

#include <cstring>

#include "Runtime/Downloads/WWW.h"
#include "Runtime/Assets/RuntimePlatform.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Files/Prefs/Preferences.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Platform/Device/DeviceInfo.h"
#include "Runtime/Platform/PlatformDigest.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace
{
std::string g_Endpoint;
std::string g_HashConstant = kDefaultHardwareSurveyHashConstant;
WWW* g_SurveyDownload = nullptr;

constexpr const char* kStatsDoneKey = "StatsDone";

std::string Text(const char* text)
{
    return text ? text : "";
}

bool SurveyAllowed()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return IsHumanControllingUs() && settings && settings->GetSubmitAnalytics() && !GetPrefBool(kStatsDoneKey, false);
}
}

void SetHardwareSurveyEndpoint(const std::string& url)
{
    g_Endpoint = url;
}

const std::string& GetHardwareSurveyEndpoint()
{
    return g_Endpoint;
}

void SetHardwareSurveyHashConstant(const std::string& constant)
{
    g_HashConstant = constant;
}

int32_t ComputeHardwareSurveyFlags(bool buildFlag2, bool buildFlag7, bool nativeDepthTexture, bool nativeShadowMap)
{
    uint32_t word = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
    word |= buildFlag2 ? (1u << 1) : (1u << 0);
    if (!buildFlag7)
        word |= 1u << 3;
    if (nativeDepthTexture)
        word |= 1u << 24;
    if (nativeShadowMap)
        word |= 1u << 25;
    return int32_t(word);
}

HardwareSurveyValues ReadHardwareSurveyValues()
{
    HardwareSurveyValues values;
    values.os = GetOperatingSystem();
    values.cpu = GetProcessorType();
    const GpuCaps& caps = GetGpuCaps();
    values.gfxName = caps.rendererString;
    values.gfxVendor = caps.vendorString;
    values.gfxVersion = caps.versionString;
    values.gfxDriver = caps.driverVersionString;
    values.cpuCount = GetProcessorCount();
    values.ramMB = GetPhysicalMemoryMB();
    values.vramMB = int(caps.videoMemoryMB);
    if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        values.screenWidth = unsigned(screen->GetWidth());
        values.screenHeight = unsigned(screen->GetHeight());
    }
    values.platform = GetRuntimePlatform();
    const BuildSettings* build = GetBuildSettingsPtr();
    values.flags = ComputeHardwareSurveyFlags(build && build->reservedFlag2, build && build->reservedFlag7,
                                              caps.hasNativeDepthTexture, caps.hasNativeShadowMap);
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        values.appId = settings->bundleIdentifier;
        values.projectId = settings->cloudProjectId;
    }
    values.uuid = Text(GetDeviceUniqueIdentifier());
    values.model = Text(GetDeviceModel());
    values.engineVersion = kWWWEngineVersion;
    values.build = build ? build->m_Version : std::string();
    return values;
}

std::string TrimGraphicsVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty() || driver.size() > version.size())
        return version;
    const size_t at = version.find(driver);
    if (at == std::string::npos || at < 2)
        return version;
    std::string trimmed = version;
    trimmed.erase(at - 1, driver.size() + 1);
    return trimmed;
}

std::string ComputeHardwareSurveyHash(const std::string& constant, const HardwareSurveyValues& values)
{
    const std::string text = constant + values.uuid + values.os + values.cpu + values.gfxName + values.gfxVendor +
                             values.gfxVersion;
    uint8_t digest[16];
    if (!ComputeMD5(text.data(), text.size(), digest))
        return std::string();
    std::string hex;
    for (uint8_t byte : digest)
        hex += FormatString("%02x", byte);
    return hex;
}

std::string FormEncode(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    static const char kReserved[] = "@&;:<>=?\"'/\\!#%+";
    std::string encoded;
    encoded.reserve(text.size());
    for (unsigned char byte : text)
    {
        if (byte == ' ')
            encoded += '+';
        else if (byte < 0x20 || byte > 0x7e || std::strchr(kReserved, byte))
        {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xf];
        }
        else
            encoded += char(byte);
    }
    return encoded;
}

std::string BuildHardwareSurveyBody(const HardwareSurveyValues& v, const std::string& hash)
{
    std::string body = "os=" + FormEncode(v.os) + "&cpu=" + FormEncode(v.cpu) + "&gfxname=" + FormEncode(v.gfxName) +
                       "&gfxvendor=" + FormEncode(v.gfxVendor) + "&gfxversion=" + FormEncode(v.gfxVersion) +
                       "&gfxdriver=" + FormEncode(v.gfxDriver) + "&cpucount=" + std::to_string(v.cpuCount) +
                       "&ram=" + std::to_string(v.ramMB) + "&vram=" + std::to_string(v.vramMB) +
                       "&screen=" + FormEncode(FormatString("%u x %u", v.screenWidth, v.screenHeight)) +
                       "&platform=" + std::to_string(v.platform) + "&flags=" + std::to_string(v.flags) +
                       "&hash=" + hash + "&appId=" + FormEncode(v.appId) + "&uuid=" + v.uuid + "&model=" + v.model +
                       "&kyvex=" + v.engineVersion + "&build=" + v.build;
    if (!v.projectId.empty())
        body += "&projectId=" + v.projectId;
    return body;
}

void SendHardwareSurvey()
{
    if (g_Endpoint.empty() || !SurveyAllowed())
        return;
    SetPrefBool(kStatsDoneKey, true);
    HardwareSurveyValues values = ReadHardwareSurveyValues();
    values.gfxVersion = TrimGraphicsVersion(values.gfxVersion, values.gfxDriver);
    const std::string body = BuildHardwareSurveyBody(values, ComputeHardwareSurveyHash(g_HashConstant, values));
    ReleaseHardwareSurvey();
    g_SurveyDownload = WWW::Create(g_Endpoint.c_str(), body.data(), int(body.size()),
                                   {{"Content-Type", "application/x-www-form-urlencoded"}}, false, CacheVersion(), 0);
}

void ReleaseHardwareSurvey()
{
    if (!g_SurveyDownload)
        return;
    g_SurveyDownload->Release();
    g_SurveyDownload = nullptr;
}

bool IsHardwareSurveyInFlight()
{
    return g_SurveyDownload != nullptr;
}
