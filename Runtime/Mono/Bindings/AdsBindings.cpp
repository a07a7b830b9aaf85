// Bindings of KyvexEngine.Advertisements.KyvexAdsInternal: this platform
// has no ads service, so every entry ignores its arguments and does
// nothing; no ad can be shown.
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
// An empty body still gets registered below, so the script call resolves to a function that
// returns at once.
void KyvexAdsInternal_RegisterNative() {}

void KyvexAdsInternal_Init(ICallString, uint8_t, uint8_t, ICallString) {}

// Returns the byte 0 whatever the three strings hold, the same answer that CanShowAds gives, so a
// script that skips the query and calls Show directly learns the same from the result.
uint8_t KyvexAdsInternal_Show(ICallString, ICallString, ICallString)
{
    return false;
}

uint8_t KyvexAdsInternal_CanShowAds(ICallString)
{
    return false;
}

void KyvexAdsInternal_SetLogLevel(int) {}

void KyvexAdsInternal_SetCampaignDataURL(ICallString) {}
}

// Ties each script method name to its native function. The text before the double colon is the
// full class name and the text after it the method, without the KyvexAdsInternal_ prefix of the
// native names.
void RegisterAdsBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Advertisements.KyvexAdsInternal::RegisterNative",
                             SCRIPTING_BINDING(KyvexAdsInternal_RegisterNative));
    ScriptingAddInternalCall("KyvexEngine.Advertisements.KyvexAdsInternal::Init", SCRIPTING_BINDING(KyvexAdsInternal_Init));
    ScriptingAddInternalCall("KyvexEngine.Advertisements.KyvexAdsInternal::Show", SCRIPTING_BINDING(KyvexAdsInternal_Show));
    ScriptingAddInternalCall("KyvexEngine.Advertisements.KyvexAdsInternal::CanShowAds",
                             SCRIPTING_BINDING(KyvexAdsInternal_CanShowAds));
    ScriptingAddInternalCall("KyvexEngine.Advertisements.KyvexAdsInternal::SetLogLevel",
                             SCRIPTING_BINDING(KyvexAdsInternal_SetLogLevel));
    ScriptingAddInternalCall("KyvexEngine.Advertisements.KyvexAdsInternal::SetCampaignDataURL",
                             SCRIPTING_BINDING(KyvexAdsInternal_SetCampaignDataURL));
}
