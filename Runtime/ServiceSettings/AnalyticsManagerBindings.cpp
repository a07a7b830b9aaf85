/*
 * Answers script reads of the analytics settings, the advertising values and the vendor
 * identifier. The settings getters look the manager up again on every call, so settings loaded
 * after registration are seen without registering again. The registration function ties each
 * getter to its script-side name.
 */
#include "Runtime/ServiceSettings/AnalyticsManagerBindings.h"

#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Platform/Device/DeviceInfo.h"
#include "Runtime/ServiceSettings/KyvexAnalyticsManager.h"

namespace
{
// A null pointer becomes empty text, so a missing manager or identifier reads as "" in scripts.
ScriptingStringPtr NewText(const char* text)
{
    return ScriptingStringNew(text ? text : "");
}

uint8_t KyvexAnalyticsManager_get_enabled()
{
    const KyvexAnalyticsManager* settings = GetKyvexAnalyticsManager();
    return settings != nullptr && settings->m_Enabled;
}

uint8_t KyvexAnalyticsManager_get_testMode()
{
    const KyvexAnalyticsManager* settings = GetKyvexAnalyticsManager();
    return settings != nullptr && settings->m_TestMode;
}

ScriptingStringPtr KyvexAnalyticsManager_get_testEventUrl()
{
    const KyvexAnalyticsManager* settings = GetKyvexAnalyticsManager();
    // The character pointer belongs to the manager; the script string is made from it before the
    // getter returns, so the pointer is not kept.
    return NewText(settings ? settings->m_TestEventUrl.c_str() : nullptr);
}

ScriptingStringPtr KyvexAnalyticsManager_get_testConfigUrl()
{
    const KyvexAnalyticsManager* settings = GetKyvexAnalyticsManager();
    return NewText(settings ? settings->m_TestConfigUrl.c_str() : nullptr);
}

ScriptingStringPtr KyvexAnalyticsManager_get_kyvexAdsId()
{
    return NewText(GetAnalyticsAdvertisingIdentifier());
}

uint8_t KyvexAnalyticsManager_get_kyvexAdsTrackingEnabled()
{
    return GetAnalyticsAdvertisingTrackingEnabled();
}

ScriptingStringPtr KyvexAnalyticsManager_get_deviceUniqueIdentifier()
{
    return NewText(GetVendorIdentifier());
}
}

void RegisterAnalyticsManagerBindings()
{
// The member name is used twice: get_enabled gives the script name ending in "::get_enabled" and
// the function KyvexAnalyticsManager_get_enabled. Renaming a getter therefore means changing both
// sides together.
#define KYVEX_ANALYTICS_BINDING(member)                                                    \
    ScriptingAddInternalCall("KyvexEngine.Analytics.KyvexAnalyticsManager::" #member, \
                             SCRIPTING_BINDING(KyvexAnalyticsManager_##member))
    KYVEX_ANALYTICS_BINDING(get_enabled);
    KYVEX_ANALYTICS_BINDING(get_testMode);
    KYVEX_ANALYTICS_BINDING(get_testEventUrl);
    KYVEX_ANALYTICS_BINDING(get_testConfigUrl);
    KYVEX_ANALYTICS_BINDING(get_kyvexAdsId);
    KYVEX_ANALYTICS_BINDING(get_kyvexAdsTrackingEnabled);
    KYVEX_ANALYTICS_BINDING(get_deviceUniqueIdentifier);
#undef KYVEX_ANALYTICS_BINDING
}
