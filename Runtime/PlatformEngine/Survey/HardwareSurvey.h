#pragma once
// The hardware-survey report: once per installation, when the project
// allows it, the player posts a form describing the device and its graphics
// hardware (system, processor, graphics device, memory, screen, engine
// version, application and device identifiers) with an MD5 hash that marks
// it as the engine's own. Its answer is never read.
//
// The endpoint is a setting, empty by default: then nothing is built, sent
// or looked up. The hash constant (28 characters) is a setting with a
// built-in default. Once a report has been started the preference
// "StatsDone" holds "yes" and no report is sent again, even when that one
// failed. Nothing is sent in batch mode, in automated runs, or with the
// player setting submitAnalytics off.
//
// Threading: main thread (start-up and shutdown).
#include <cstdint>
#include <string>

constexpr const char* kDefaultHardwareSurveyHashConstant = "KyvexHardwareSurveyReport528";

// "" (the default) turns the report off.
void SetHardwareSurveyEndpoint(const std::string& url);
const std::string& GetHardwareSurveyEndpoint();
void SetHardwareSurveyHashConstant(const std::string& constant);

struct HardwareSurveyValues
{
    std::string os, cpu, gfxName, gfxVendor, gfxVersion, gfxDriver;
    int cpuCount = 0;
    int ramMB = 0;
    int vramMB = 0;
    unsigned screenWidth = 0, screenHeight = 0;  // pixels
    int platform = 0;
    int32_t flags = 0;
    std::string appId, uuid, model, engineVersion, build, projectId;
};

// The values of this device, player and build (the version not yet trimmed).
HardwareSurveyValues ReadHardwareSurveyValues();
// The version without " " + driver when the driver text occurs in it at
// byte 2 or later (the byte before it goes too); else unchanged.
std::string TrimGraphicsVersion(const std::string& version, const std::string& driver);
// The capability word from build flags 2 and 7 and the graphics device's
// native depth textures and shadow-map comparison.
int32_t ComputeHardwareSurveyFlags(bool buildFlag2, bool buildFlag7, bool nativeDepthTexture, bool nativeShadowMap);
// 32 lower-case hex digits of MD5(constant, uuid, os, cpu, gfxname, gfxvendor, gfxversion).
std::string ComputeHardwareSurveyHash(const std::string& constant, const HardwareSurveyValues& values);
// Form encoding: space to '+', control and non-ASCII bytes and sixteen
// reserved characters to "%xx" (lower-case hex), all else unchanged.
std::string FormEncode(const std::string& text);
// The form body, fields in their fixed order; projectId only when not empty.
std::string BuildHardwareSurveyBody(const HardwareSurveyValues& values, const std::string& hash);

// Builds and starts the report when the conditions hold; keeps its download.
void SendHardwareSurvey();
// Releases the report's download, if any.
void ReleaseHardwareSurvey();
// Whether a report download is held (tests).
bool IsHardwareSurveyInFlight();
