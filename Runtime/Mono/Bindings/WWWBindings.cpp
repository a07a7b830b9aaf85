// Bindings of KyvexEngine.WWW: a managed download holds one reference on
// its native WWW in its first field, set by InitWWW and cleared by
// DestroyWWW. Every other member raises NullReferenceException "WWW class
// has already been disposed." once the field is null. A download served
// from the download cache gives only its asset bundle.
//
// Threading: main thread (DestroyWWW also from the finaliser thread; the
// download's reference count is atomic).
#include <cstring>
#include <string>

#include "Runtime/Bundles/AssetBundle.h"
#include "Runtime/Bundles/AssetBundleLoading.h"
#include "Runtime/Downloads/WWW.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/Bindings/ScreenReadPermission.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Shaders/Textures/LoadImageIntoTexture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
constexpr const char* kCachedDataMessage = "WWWCached data can only be accessed using the assetBundle property!";

WWW& Download(ScriptingObjectPtr self)
{
    WWW* download = ManagedNativePointer<WWW>(self);
    if (download == nullptr)
        ScriptingRaiseNullException("WWW class has already been disposed.");
    return *download;
}

bool IsCached(WWW& download)
{
    if (download.GetKind() != kWWWKindCached)
        return false;
    ErrorString(kCachedDataMessage);
    return true;
}

// Headers come as name, value, name, value; a later pair with the same name
// wins and a trailing single name is ignored.
WWWHeaders HeadersFromPairs(ScriptingArrayPtr pairs)
{
    WWWHeaders headers;
    const uint32_t count = ScriptingArrayLength(pairs);
    for (uint32_t i = 0; i + 1 < count; i += 2)
    {
        const std::string name = ScriptingStringToUTF8(ScriptingArrayGetObject(pairs, i));
        headers[name] = ScriptingStringToUTF8(ScriptingArrayGetObject(pairs, i + 1));
    }
    return headers;
}

void WWW_InitWWW(ScriptingObjectPtr self, ICallString url, ScriptingArrayPtr postData, ScriptingArrayPtr headers)
{
    ScriptingNullCheckArgument(self);
    const void* body = postData ? ScriptingArrayElementAddress(postData, 0, 1) : nullptr;
    const int length = postData ? int(ScriptingArrayLength(postData)) : -1;
    ManagedNativePointerField<WWW>(self) =
        WWW::Create(url.ToUTF8().c_str(), body, length, HeadersFromPairs(headers), false, CacheVersion(), 0);
}

// The field is cleared before the download is released.
void WWW_DestroyWWW(ScriptingObjectPtr self, uint8_t cancel)
{
    WWW* download = ManagedNativePointer<WWW>(self);
    if (download == nullptr)
        return;
    ManagedNativePointerField<WWW>(self) = nullptr;
    if (cancel)
        download->Cancel();
    download->Release();
}

uint8_t WWW_get_isDone(ScriptingObjectPtr self)
{
    return Download(self).IsDone();
}

ScriptingStringPtr WWW_get_error(ScriptingObjectPtr self)
{
    const char* error = Download(self).GetError();
    return error ? ScriptingStringNew(error) : nullptr;
}

ScriptingStringPtr WWW_get_responseHeadersString(ScriptingObjectPtr self)
{
    const std::string headers = Download(self).GetResponseHeaders();
    return ScriptingStringNewLength(headers.data(), headers.size());
}

// Empty while the transfer runs without error; after a failure the bytes
// received so far.
ScriptingArrayPtr WWW_get_bytes(ScriptingObjectPtr self)
{
    WWW& download = Download(self);
    if (IsCached(download))
        return nullptr;
    if (download.HasCrossDomainAccess() != 1)
        ScriptingRaiseSecurityException("No valid crossdomain policy available to allow access");
    ScriptingClassPtr byteClass = GetCommonScriptingClasses().byte;
    if (download.GetError() == nullptr && !download.IsDownloaded())
        return ScriptingArrayNew(byteClass, 1, 0);
    const uint8_t* data = download.GetData();
    const size_t size = data ? download.GetSize() : 0;
    ScriptingArrayPtr bytes = ScriptingArrayNew(byteClass, 1, int(size));
    if (size > 0)
        std::memcpy(ScriptingArrayElementAddress(bytes, 0, 1), data, size);
    return bytes;
}

// Before the download is done the texture holds the 8 x 8 placeholder. A
// picture scripts may not read ends reading the screen back for good.
ScriptingObjectPtr WWW_GetTexture(ScriptingObjectPtr self, uint8_t nonReadable)
{
    WWW& download = Download(self);
    if (IsCached(download))
        return nullptr;
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kDidLoadFilledByCode, kMemTexture);
    const bool done = download.IsDownloaded();
    const uint8_t* data = done ? download.GetData() : nullptr;
    LoadImageIntoTextureAndUpload(*texture, data, data ? uint32_t(download.GetSize()) : 0, nonReadable != 0);
    if (download.HasCrossDomainAccess() != 1)
    {
        texture->SetReadAllowed(false);
        ForbidScreenRead();
    }
    return ScriptingWrapperFor(texture);
}

ScriptingObjectPtr WWW_GetAudioClipInternal(ScriptingObjectPtr self, uint8_t, uint8_t stream, uint8_t compressed,
                                            int audioType)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    WWW& download = Download(self);
    if (IsCached(download))
        return nullptr;
    return ScriptingWrapperFor(audio->CreateAudioClipFromWWW(&download, stream != 0, compressed != 0, audioType));
}

ScriptingObjectPtr WWW_get_assetBundle(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(GetAssetBundleFromWWW(Download(self)));
}
}

void RegisterWWWBindings()
{
    ScriptingAddInternalCall("KyvexEngine.WWW::InitWWW", SCRIPTING_BINDING(WWW_InitWWW));
    ScriptingAddInternalCall("KyvexEngine.WWW::DestroyWWW", SCRIPTING_BINDING(WWW_DestroyWWW));
    ScriptingAddInternalCall("KyvexEngine.WWW::get_isDone", SCRIPTING_BINDING(WWW_get_isDone));
    ScriptingAddInternalCall("KyvexEngine.WWW::get_error", SCRIPTING_BINDING(WWW_get_error));
    ScriptingAddInternalCall("KyvexEngine.WWW::get_responseHeadersString", SCRIPTING_BINDING(WWW_get_responseHeadersString));
    ScriptingAddInternalCall("KyvexEngine.WWW::get_bytes", SCRIPTING_BINDING(WWW_get_bytes));
    ScriptingAddInternalCall("KyvexEngine.WWW::GetTexture", SCRIPTING_BINDING(WWW_GetTexture));
    ScriptingAddInternalCall("KyvexEngine.WWW::GetAudioClipInternal", SCRIPTING_BINDING(WWW_GetAudioClipInternal));
    ScriptingAddInternalCall("KyvexEngine.WWW::get_assetBundle", SCRIPTING_BINDING(WWW_get_assetBundle));
}
