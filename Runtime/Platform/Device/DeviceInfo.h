#pragma once
// Facts about the device for the engine and scripts: the hardware model and
// the device generation derived from it, the screen density, the system's
// name and version, the processor type and count, the physical memory and
// the device's identifiers (vendor, advertising, tracking choice).
//
// Answers that ask the platform are cached on their first success and kept
// for the process: the model, system name and version, vendor identifier,
// generation (0 is not cached), density (-1 is not cached), processor count
// and memory (0 is not cached). The advertising identifier is asked each time.
// Threading: main thread, except GetProcessorCount, which any thread may ask
// (the caches are written once with the same value by whoever comes first).

#include <string>

// Device generation values of models that are not in the table.
enum
{
    kDeviceGenerationUnknown = 0,
    kDeviceGenerationUnknowniPhone = 10001,
    kDeviceGenerationUnknowniPad = 10002,
    kDeviceGenerationUnknowniPod = 10003,
};

// The hardware model identifier, e.g. "iPhone7,2".
const char* GetDeviceModel();
// The generation of the model (small integers for known models, 1000x for
// unknown ones of a known family, 0 when the model is not recognised).
int GetDeviceGeneration();
// The generation and density of a model identifier (no caching).
int DeviceGenerationOfModel(const std::string& model);
float DeviceDPIOfGeneration(int generation);
// Screen density in dots per inch; -1 for an unrecognised model.
float GetDeviceDPI();

// The system's name and version; null when the device does not tell.
const char* GetSystemName();
const char* GetSystemVersion();
// "<name> <version>".
std::string GetOperatingSystem();
// The local architecture's name, or "UNKNOWN".
std::string GetProcessorType();
int GetProcessorCount();
// Physical memory in MiB; 0 when unknown.
int GetPhysicalMemoryMB();

// The device's identifier for the vendor (UUID text); null until the device answers.
const char* GetVendorIdentifier();
const char* GetDeviceUniqueIdentifier();
// The advertising identifier (UUID text); null while the advertising
// framework is unavailable. Tracking is false then.
const char* GetAdvertisingIdentifier();
bool IsAdvertisingTrackingEnabled();

// The answers scripts get through the analytics bindings: the advertising
// identifier and tracking choice only while the ads settings exist and are
// enabled, else null and false without asking the platform. The networking
// layer, which owns the ads settings, installs the query (none: absent).
void SetAdsSettingsEnabledQuery(bool (*query)());
const char* GetAnalyticsAdvertisingIdentifier();
bool GetAnalyticsAdvertisingTrackingEnabled();

// Forgets every cached answer (tests that boot another device).
void ResetDeviceInfoCaches();
