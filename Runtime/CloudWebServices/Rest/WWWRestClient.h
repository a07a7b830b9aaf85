#pragma once
// WWWRestClient: the REST client over the engine's downloads (WWW). A
// request is one download; its answer is judged from the download's
// response-header text and error text: a status line "HTTP... <code> ..."
// before the first header gives the code; an error text gives the decimal
// status it begins with (0 for a connection failure); no status and no
// error means 200. Only 200 is a success: the body then goes to the
// downloader whole. Header names are stored in upper case; a value ends at
// its line end, a trailing "\r" left out.
//
// Threading: every operation on the main thread, which creates, polls and
// releases the downloads.
// Ownership: holds one reference on the current download.
#include "Runtime/CloudWebServices/Rest/RestClient.h"

class WWW;

namespace KyvexEngine::CloudWebService
{
class WWWRestClient final : public RestClient<WWWRestHeaderMap>
{
public:
    WWWRestClient() = default;
    // Releases the request; the downloader, which may be gone by then, is
    // not touched.
    ~WWWRestClient() override;
    WWWRestClient(const WWWRestClient&) = delete;
    WWWRestClient& operator=(const WWWRestClient&) = delete;

    void Abort() override;
    bool Get() override { return StartRequest(); }
    bool Post() override { return StartRequest(); }
    bool IsDone() override;
    void Cancel() override {}
    bool IsReady() override { return true; }
    void Poll() override;
    int32_t GetResponseCode() override;
    const WWWRestHeaderMap& ResponseHeaders() override;

    // Reads a response-header text and an error text (null: none) into the
    // status code and the response headers.
    void ParseHeaderText(const std::string& text, const char* error);

private:
    enum Result : int32_t
    {
        kNotEvaluated = 0,
        kSucceeded = 1, // status 200
        kFailed = 2,
    };

    bool StartRequest();
    void ParseResponse();

    WWW* m_Request = nullptr;
    int32_t m_StatusCode = 0;
    int32_t m_Result = kNotEvaluated;
};
}
