#pragma once
// The small HTTP layer of the cloud services. IRestClient is the request
// side: URL, body, headers, start, poll, response code and headers.
// RestClient is its base over a header map; WWWRestClient (WWWRestClient.h)
// runs it on the engine's downloads. One request is set up in this order:
// SetUrl, SetPostData (optional), SetRequestHeader (any number),
// SetDownloader, Post or Get; then Poll once a frame until the downloader
// reports, then the response accessors. Post may be called again to send
// the same request once more.
//
// Threading: a client is used by one thread at a time.
// Ownership: the body bytes and the downloader are not owned: their owner
// keeps them until the request ends.
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/CloudWebServices/Rest/RestDownloader.h"
#include "Runtime/Foundation/Strings/AsciiCase.h"

namespace KyvexEngine::CloudWebService
{
// Header name to value, ordered byte-wise by name; names are case-sensitive.
using WWWRestHeaderMap = std::map<std::string, std::string>;

class IRestClient
{
public:
    virtual void SetUrl(const std::string& url) = 0;
    virtual void SetPostData(const void* data, uint64_t length) = 0;
    // Drops the request and its answer; the downloader is reset.
    virtual void Abort() = 0;
    // Start the request: false when none could be made.
    virtual bool Get() = 0;
    virtual bool Post() = 0;
    virtual bool IsDone() = 0;
    virtual void Cancel() = 0;
    virtual bool IsReady() = 0;
    // Delivers a finished request to the downloader.
    virtual void Poll() = 0;
    virtual int32_t GetResponseCode() = 0;
    virtual void SetDownloader(RestDownloader* downloader) = 0;
    virtual void SetRequestHeader(const std::string& name, const std::string& value) = 0;
    // The value, or null when absent.
    virtual const std::string* GetRequestHeader(const std::string& name) = 0;
    // The value under the name, else under its upper-case form, or null.
    virtual const std::string* GetResponseHeader(const std::string& name) = 0;
    virtual ~IRestClient() = default;
};

template<class HeaderMap>
class RestClient : public IRestClient
{
public:
    void SetUrl(const std::string& url) override { m_Url = url; }
    void SetPostData(const void* data, uint64_t length) override
    {
        m_PostData = data;
        m_PostDataLength = length;
    }
    bool IsReady() override { return false; }
    void Poll() override {}
    void SetDownloader(RestDownloader* downloader) override { m_Downloader = downloader; }
    void SetRequestHeader(const std::string& name, const std::string& value) override
    {
        m_RequestHeaders[name] = value;
    }
    const std::string* GetRequestHeader(const std::string& name) override { return Find(m_RequestHeaders, name); }
    const std::string* GetResponseHeader(const std::string& name) override
    {
        const HeaderMap& headers = ResponseHeaders();
        const std::string* value = Find(headers, name);
        return value ? value : Find(headers, ToUpper(name));
    }

    virtual HeaderMap& RequestHeaders() { return m_RequestHeaders; }
    virtual const HeaderMap& ResponseHeaders() { return m_ResponseHeaders; }

protected:
    static const std::string* Find(const HeaderMap& headers, const std::string& name)
    {
        auto found = headers.find(name);
        return found == headers.end() ? nullptr : &found->second;
    }

    std::string m_Url;
    const void* m_PostData = nullptr;
    uint64_t m_PostDataLength = 0;
    RestDownloader* m_Downloader = nullptr;
    HeaderMap m_RequestHeaders;
    HeaderMap m_ResponseHeaders;
};
}
