// Bundles downloaded end to end: a loopback server serves a bundle archive,
// the host's connection downloads it, the archive decodes on its thread,
// the bundle loads from the finished download and gives its asset by name.
// Also what the server sees of the engine version, and how archive and
// transfer errors reach the download's error text through the host.
#include <gtest/gtest.h>

#include "Classes/Kyvex/WWWConnection.h"
#include "Classes/Kyvex/WWWConnectionDelegate.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Network/UrlConnection.h"
#include "Kits/HostOS/Tests/Support/LoopbackServer.h"
#include "Runtime/Bundles/AssetBundleLoading.h"
#include "Runtime/Bundles/Tests/BundleTestSupport.h"
#include "Runtime/PlatformEngine/Downloads/iPhoneWWW.h"

using hostos_test::Certificate;
using hostos_test::HttpRequest;
using hostos_test::httpResponse;
using hostos_test::LoopbackServer;

namespace
{
class BundleDownloadTest : public BundleTest
{
protected:
    static void SetUpTestSuite() { InstallWWWConnections(); }
    void SetUp() override
    {
        BundleTest::SetUp();
        RegisterIPhoneWWW();
        WWWConnectionDelegateClassName = "KyvexWWWConnectionDelegate";
    }
    void TearDown() override
    {
        for (WWW* www : m_Started)
            www->Release();
        hostos::RunLoop::main().runUntil([] { return hostos::UrlLoader::main().activeCount() == 0; }, 10.0);
        BundleTest::TearDown();
    }

    // Starts a download through the host and runs the main loop until its transfer ended.
    WWW* Fetch(const std::string& url, uint32_t crc = 0)
    {
        WWW* www = WWW::Create(url.c_str(), nullptr, 0, {}, false, CacheVersion(), crc);
        m_Started.push_back(www);
        EXPECT_TRUE(hostos::RunLoop::main().runUntil([&] { return www->IsTransferDone(); }, 10.0)) << url;
        return www;
    }

    // A compressed archive holding the bundle with its mesh "cube".
    std::vector<uint8_t> CubeArchive()
    {
        TestMesh& cube = MakeMeshTemplate("cube", 7);
        AssetBundle& bundle = MakeBundle("cubes", {{"assets/prefabs/cube.prefab", &cube}});
        ArchiveBuilder builder;
        builder.files = {{"CAB-0a1b", FileBytes({{1, &bundle}, {2, &cube}})},
                         {"CAB-0a1b.resource", TestBytes(400000, 3)}};
        return builder.Build();
    }

    std::vector<WWW*> m_Started;
};

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
}

TEST_F(BundleDownloadTest, ALoopbackBundleLoadsAndGivesItsAssetByName)
{
    const std::string archive = Text(CubeArchive());
    LoopbackServer server([&](const HttpRequest&) { return httpResponse(200, archive); });
    WWW* www = Fetch(server.url("/cube.kyvex3d"));
    EXPECT_EQ(www->GetError(), nullptr);
    ASSERT_NE(www->GetArchive(), nullptr);
    AssetBundle* bundle = GetAssetBundleFromWWW(*www);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(www->IsDone());
    Object* cube = bundle->LoadAsset("cube", AssetsOfClass(TestMesh::kClassID));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(static_cast<TestMesh*>(cube)->label, "cube");
    EXPECT_EQ(static_cast<TestMesh*>(cube)->value, 7);
    EXPECT_EQ(server.requests().at(0).header("X-Kyvex-Version"), "5.2.1f1");
}

TEST_F(BundleDownloadTest, TheServerSeesTheEngineVersionOnlyForLowerCaseHttpSchemes)
{
    const Certificate certificate = hostos_test::makeSelfSignedCertificate("localhost", "DNS:localhost,IP:127.0.0.1");
    KyvexWWWConnectionSelfSignedCertDelegate::SetAnchorCertificates(certificate.certificatePem);
    WWWConnectionDelegateClassName = "KyvexWWWConnectionSelfSignedCertDelegate";
    auto ok = [](const HttpRequest&) { return httpResponse(200, "ok"); };
    LoopbackServer plain(ok);
    LoopbackServer secure(ok, &certificate);
    struct Case
    {
        std::string url;
        LoopbackServer* server;
        const char* seen;
    };
    std::string capitals = plain.url("/caps");
    capitals.replace(0, 4, "HTTP");
    for (const Case& c : {Case{plain.url("/plain"), &plain, "5.2.1f1"}, Case{secure.url("/secure"), &secure, "5.2.1f1"},
                          Case{capitals, &plain, ""}})
    {
        const size_t before = c.server->requests().size();
        Fetch(c.url);
        ASSERT_EQ(c.server->requests().size(), before + 1) << c.url;
        EXPECT_EQ(c.server->requests().back().header("X-Kyvex-Version"), c.seen) << c.url;
    }
    // A header that would split the request: refused, nothing reaches the server.
    const size_t before = plain.requests().size();
    EXPECT_EQ(WWW::Create(plain.url("/split").c_str(), nullptr, 0, {{"X-Note", "a\r\nX-Injected: 1"}}, false,
                          CacheVersion(), 0),
              nullptr);
    hostos::RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(plain.requests().size(), before);
    KyvexWWWConnectionSelfSignedCertDelegate::SetAnchorCertificates("");
}

TEST_F(BundleDownloadTest, ArchiveAndTransferErrorsReachTheErrorTextThroughTheHost)
{
    const std::string archive = Text(CubeArchive());
    LoopbackServer server([&](const HttpRequest& request) {
        return httpResponse(request.target == "/absent" ? 404 : 200, archive);
    });
    WWW* wrongCRC = Fetch(server.url("/crc"), 0xdeadbeef);
    wrongCRC->WaitForArchive();
    EXPECT_TRUE(wrongCRC->IsDone());
    ASSERT_NE(wrongCRC->GetError(), nullptr);
    const std::string error = wrongCRC->GetError();
    EXPECT_EQ(error.rfind("CRC Mismatch. Provided deadbeef, calculated ", 0), 0u) << error;
    EXPECT_NE(error.find(" URL: " + server.url("/crc")), std::string::npos) << error;
    EXPECT_EQ(GetAssetBundleFromWWW(*wrongCRC), nullptr);

    // The error status ends the transfer before the (archive) body has all
    // arrived: no bundle, and no wait for bytes that only this thread feeds.
    WWW* missing = Fetch(server.url("/absent"));
    EXPECT_STREQ(missing->GetError(), "404: not found");
    EXPECT_EQ(GetAssetBundleFromWWW(*missing), nullptr);
}
