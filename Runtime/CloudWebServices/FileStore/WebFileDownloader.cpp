#include "Runtime/CloudWebServices/FileStore/WebFileDownloader.h"

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingThreads.h"

namespace KyvexEngine::CloudWebService
{
WebFileDownloader::WebFileDownloader()
{
    m_Client.SetDownloader(this);
}

WebFileDownloader::~WebFileDownloader()
{
    ScriptingGCHandleFree(m_CallbackObject);
}

void WebFileDownloader::SetCallback(ScriptingObjectPtr object, const std::string& method)
{
    ScriptingGCHandleFree(m_CallbackObject);
    m_CallbackObject = object ? ScriptingGCHandleNew(object) : 0;
    m_CallbackMethod = method;
}

bool WebFileDownloader::Start()
{
    m_Started = m_Client.Get();
    return m_Started;
}

void WebFileDownloader::FailUnstarted()
{
    if (!m_Started && !IsDone())
        OnFailure();
}

void WebFileDownloader::CheckETag()
{
    m_Changed = true;
    const std::string* received = m_Client.GetResponseHeader("ETag");
    if (received == nullptr)
        return;
    m_ETag = *received;
    if (const std::string* sent = m_Client.GetRequestHeader("If-None-Match"))
        m_Changed = *sent != *received;
}

void WebFileDownloader::InvokeDownloadCallback()
{
    ScriptingObjectPtr target = ScriptingGCHandleGetTarget(m_CallbackObject);
    if (target == nullptr || m_CallbackMethod.empty())
        return;
    ScriptingInvocation invocation(target, m_CallbackMethod.c_str());
    if (invocation.method == nullptr)
        return;
    invocation.arguments.AddString(fileName);
    invocation.arguments.AddString(m_ETag);
    invocation.arguments.AddBoolean(m_Changed);
    invocation.arguments.AddInt(m_Client.GetResponseCode());
    InvokeDiscardingException(invocation);
}
}
