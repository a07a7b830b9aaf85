#include "Runtime/CloudWebServices/Rest/RestDownloader.h"

namespace KyvexEngine::CloudWebService
{
size_t RestDownloader::OnData(const void*, size_t length)
{
    return length;
}

void RestDownloader::SetOwner(void*)
{
}

void RestDownloader::OnSuccess()
{
    Finish(false);
}

void RestDownloader::OnFailure()
{
    Finish(true);
}

void RestDownloader::Reset()
{
    m_Done = m_Failed = false;
}

void RestDownloader::Finish(bool failed)
{
    m_Done = true;
    m_Failed = failed;
    if (m_Listener)
        m_Listener->OnDownloadFinished(this);
}
}
