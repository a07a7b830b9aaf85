// 64 MiB served from a loopback socket, fetched two ways in the same run:
// through the engine's download object (WWW::Create, the host's connection
// delegate over the device's curl multi loop, the reports and the stream
// step on the main run loop) and through one plain curl easy transfer that
// appends into a vector. The server sends one prebuilt response per
// connection, so both roads pay the same for it.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Kyvex/WWWConnection.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/PlatformEngine/Downloads/iPhoneWWW.h"

namespace
{
// 64 shifted left by 20 is 67,108,864 bytes.
constexpr size_t kBodyBytes = size_t(64) << 20;

// Answers every connection with the same response, then closes it.
class BulkServer
{
public:
    BulkServer()
    {
        std::string body(kBodyBytes, '\0');
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = char("kyvex-network-bench"[i % 19]);
        m_Response = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodyBytes) +
                     "\r\nConnection: close\r\n\r\n" + body;
        m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port is left at zero, so the system picks a free one. getsockname then writes it
        // back into the address, where the URL takes it from.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        ::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_Listen, 8);
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_Url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/bulk";
        // Started last, since Serve reads the response and the listening socket as soon as it
        // runs.
        m_Thread = std::thread([this] { Serve(); });
    }
    ~BulkServer()
    {
        // The flag goes up first, then the shutdown wakes a thread blocked in accept, which finds
        // the flag set and leaves. The socket is closed after the join, so its number cannot be
        // reused while the thread still has it.
        m_Stopping = true;
        ::shutdown(m_Listen, SHUT_RDWR);
        m_Thread.join();
        ::close(m_Listen);
    }
    const std::string& Url() const { return m_Url; }

private:
    void Serve()
    {
        // Connections are served one at a time on this thread; others wait in the listen queue.
        while (!m_Stopping)
        {
            const int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept goes back to the loop condition, which is how the thread gets out
            // after the shutdown.
            if (fd < 0)
                continue;
            std::string request;
            char buffer[4096];
            // A request may arrive in pieces, so reading goes on until the blank line that ends
            // the headers, or until the peer closes or an error occurs.
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                request.append(buffer, size_t(n));
            }
            size_t sent = 0;
            // send may take part of the data, so each call resumes at the offset reached. A client
            // that leaves early ends the loop.
            while (sent < m_Response.size())
            {
                const ssize_t n = ::send(fd, m_Response.data() + sent, m_Response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            ::close(fd);
        }
    }

    std::string m_Response;
    std::string m_Url;
    int m_Listen = -1;
    std::atomic<bool> m_Stopping{false};
    std::thread m_Thread;
};

// Points at a local of main and is valid while the benchmarks run; both read the URL through it.
BulkServer* g_Server = nullptr;

void BM_DownloadThroughWWW(benchmark::State& state)
{
    for (auto _ : state)
    {
        WWW* www = WWW::Create(g_Server->Url().c_str(), nullptr, 0, {}, false, CacheVersion(), 0);
        // The download's reports arrive on the main run loop, so this thread has to keep running
        // it; merely sleeping here would not get the object to done.
        while (!www->IsDone())
            hostos::RunLoop::main().runOnce(0.05);
        // A null error means none was reported, and a wrong size then gets the text of its own.
        if (www->GetSize() != kBodyBytes || www->GetError())
            state.SkipWithError(www->GetError() ? www->GetError() : "short body");
        benchmark::DoNotOptimize(www->GetData());
        // Comes after the last use of the data, which belongs to the download object.
        www->Release();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kBodyBytes));
}
BENCHMARK(BM_DownloadThroughWWW)->Unit(benchmark::kMillisecond)->UseRealTime();

// curl takes any return value other than the number of bytes offered as a write error and aborts
// the transfer.
size_t AppendToVector(char* bytes, size_t size, size_t count, void* target)
{
    auto* data = static_cast<std::vector<uint8_t>*>(target);
    data->insert(data->end(), bytes, bytes + size * count);
    return size * count;
}

void BM_CurlEasyIntoMemory(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new vector each time with nothing reserved, so its repeated growth is part of the
        // cost.
        std::vector<uint8_t> data;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, g_Server->Url().c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendToVector);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &data);
        const CURLcode result = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (result != CURLE_OK || data.size() != kBodyBytes)
            state.SkipWithError("curl transfer failed");
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kBodyBytes));
}
BENCHMARK(BM_CurlEasyIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    // Ignored for the whole process, so a write to a closed connection returns an error instead of
    // ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    StartTestRuntime();
    // Done once, before the first transfer and before the server thread exists, as curl's global
    // setup should not race with other threads.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    InstallWWWConnections();
    RegisterIPhoneWWW();
    // Plain http to a loopback server: the warning for each download is not what is measured.
    hostos::setSystemLogSink([](const std::string&) {});
    {
        // The block ends the server, joining its thread, before the test runtime is stopped.
        BulkServer server;
        g_Server = &server;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_Server = nullptr;
    }
    StopTestRuntime();
    return 0;
}
