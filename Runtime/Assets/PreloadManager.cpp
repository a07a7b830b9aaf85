#include "Runtime/Assets/PreloadManager.h"

#include <algorithm>

namespace
{
PreloadManager* s_PreloadManager = nullptr;
}

PreloadManager& GetPreloadManager()
{
    if (!s_PreloadManager)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

void DestroyPreloadManager()
{
    delete s_PreloadManager;
    s_PreloadManager = nullptr;
}

PreloadManager::PreloadManager()
{
    m_Thread.SetName("KyvexPreload");
    m_Thread.Run(ThreadEntry, this);
}

PreloadManager::~PreloadManager()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Quit = true;
    }
    m_Wake.notify_all();
    m_Thread.WaitForExit();
    for (AsyncOperation* operation : m_ToPerform)
        operation->Release();
    for (AsyncOperation* operation : m_ToIntegrate)
        operation->Release();
}

void* PreloadManager::ThreadEntry(void* manager)
{
    static_cast<PreloadManager*>(manager)->Run();
    return nullptr;
}

void PreloadManager::Run()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Quit || !m_ToPerform.empty(); });
        if (m_Quit)
            return;
        m_Performing = m_ToPerform.front();
        m_ToPerform.pop_front();
        lock.unlock();
        m_Performing->Perform();
        lock.lock();
        m_ToIntegrate.push_back(m_Performing);
        m_Performing = nullptr;
    }
}

void PreloadManager::AddToQueue(AsyncOperation* operation)
{
    operation->Retain();
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_ToPerform.push_back(operation);
    }
    m_Wake.notify_all();
}

bool PreloadManager::AnyCompleteNextFrame()
{
    auto asks = [](AsyncOperation* operation) { return operation->GetCompleteNextFrame(); };
    return std::any_of(m_ToPerform.begin(), m_ToPerform.end(), asks) ||
           std::any_of(m_ToIntegrate.begin(), m_ToIntegrate.end(), asks) || (m_Performing && asks(m_Performing));
}

bool PreloadManager::IntegrateOldest(double budgetMs)
{
    AsyncOperation* operation;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_ToIntegrate.empty())
            return false;
        operation = m_ToIntegrate.front();
    }
    if (!operation->IntegrateMainThread(budgetMs))
        return false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_ToIntegrate.pop_front();
    }
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading(double budgetMs)
{
    bool completeAll;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        completeAll = AnyCompleteNextFrame();
    }
    if (completeAll)
        WaitForAllAsyncOperationsToComplete();
    else
        IntegrateOldest(budgetMs);
}

bool PreloadManager::IsLoadingOrQueued()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return !m_ToPerform.empty() || m_Performing || !m_ToIntegrate.empty();
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const ThreadPriority previous = m_Thread.GetPriority();
    m_Thread.SetPriority(kHighestPriority);
    while (IsLoadingOrQueued())
    {
        if (!IntegrateOldest(-1))
            Thread::Sleep(0.001);
    }
    m_Thread.SetPriority(previous);
}
