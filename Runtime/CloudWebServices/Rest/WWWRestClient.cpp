#include "Runtime/CloudWebServices/Rest/WWWRestClient.h"

#include <climits>
#include <vector>

#include "Runtime/Downloads/WWW.h"
#include "Runtime/Files/Paths/StringUtility.h"
#include "Runtime/Foundation/Logging/Log.h"

namespace KyvexEngine::CloudWebService
{
WWWRestClient::~WWWRestClient()
{
    if (m_Request)
        m_Request->Release();
}

void WWWRestClient::Abort()
{
    m_StatusCode = 0;
    m_Result = kNotEvaluated;
    m_ResponseHeaders.clear();
    if (m_Request)
    {
        m_Request->Release();
        m_Request = nullptr;
    }
    if (m_Downloader)
        m_Downloader->Reset();
}

bool WWWRestClient::StartRequest()
{
    Abort();
    if (m_PostDataLength > uint64_t(INT_MAX))
    {
        ErrorString("REST request not sent: its body is larger than a download can carry");
        return false;
    }
    m_Request = WWW::Create(m_Url.c_str(), m_PostData, int(m_PostDataLength), m_RequestHeaders, false,
                            CacheVersion(), 0);
    return m_Request != nullptr;
}

bool WWWRestClient::IsDone()
{
    return m_Request && m_Request->IsDone();
}

void WWWRestClient::Poll()
{
    if (!m_Downloader || !m_Request || !(m_Request->IsDone() || m_Request->GetError() != nullptr))
        return;
    ParseResponse();
    // The downloader may start the next request from its report.
    WWW* request = m_Request;
    m_Request = nullptr;
    if (m_Result == kSucceeded)
    {
        m_Downloader->OnData(request->GetData(), request->GetSize());
        request->Release();
        m_Downloader->OnSuccess();
    }
    else
    {
        request->Release();
        m_Downloader->OnFailure();
    }
}

int32_t WWWRestClient::GetResponseCode()
{
    ParseResponse();
    return m_StatusCode;
}

const WWWRestHeaderMap& WWWRestClient::ResponseHeaders()
{
    ParseResponse();
    return m_ResponseHeaders;
}

void WWWRestClient::ParseResponse()
{
    if (!m_Request || !m_Request->IsDone() || m_Result != kNotEvaluated)
        return;
    ParseHeaderText(m_Request->GetResponseHeaders(), m_Request->GetError());
    m_Result = m_StatusCode == 200 ? kSucceeded : kFailed;
}

void WWWRestClient::ParseHeaderText(const std::string& text, const char* error)
{
    m_StatusCode = 0;
    std::vector<std::string> lines;
    Split(text, '\n', lines);
    bool storedHeader = false;
    for (const std::string& line : lines)
    {
        if (!storedHeader && BeginsWith(line, "HTTP"))
        {
            std::vector<std::string> fields;
            Split(line, ' ', fields);
            if (fields.size() >= 2)
                m_StatusCode = int32_t(StringToInt(fields[1].c_str()));
            continue;
        }
        if (line.size() < 2)
            continue;
        const size_t separator = line.find(": ");
        if (separator == std::string::npos)
            continue;
        // The value runs to the line's end: the platform's header text has
        // bare "\n" line ends, so a "\r" there came from the server itself.
        m_ResponseHeaders[ToUpper(line.substr(0, separator))] = line.substr(separator + 2);
        storedHeader = true;
    }
    if (error)
        m_StatusCode = int32_t(StringToInt(error));
    else if (m_StatusCode == 0)
        m_StatusCode = 200;
}
}
