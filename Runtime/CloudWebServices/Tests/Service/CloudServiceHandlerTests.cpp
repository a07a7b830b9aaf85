// A cloud service as a whole: its folders (and the older layout it takes
// over), the names it accepts, the files it saves and restores, and its
// downloads one after the other with their entity tags.
#include <fstream>
#include <thread>

#include "Runtime/CloudWebServices/FileStore/RestFileDownloader.h"
#include "Runtime/CloudWebServices/Tests/Service/CloudServiceTestSupport.h"
#include "Runtime/Files/VFS/FileFunctions.h"

namespace
{
using namespace cloud_test;

// Part of the logged message, looked for with find, so the text around it may change.
constexpr const char* kRefused = "a file of the service folder needs a plain name";

// Every path under the folder, relative to it, sorted.
std::vector<std::string> Tree(const std::string& folder)
{
    // Each folder is listed before its contents, and an empty folder appears too, so comparing two
    // trees also reveals a stray folder. With '/t' as folder, '/t/a' becomes 'a' and a file e
    // inside it becomes 'a/e'. The folder must be given without a slash at its end, because one
    // character after it is cut off.
    std::vector<std::string> paths;
    std::set<std::string> level;
    GetFolderContentsAtPath(folder, level);
    for (const std::string& path : level)
    {
        const std::string name = path.substr(folder.size() + 1);
        paths.push_back(name);
        if (IsDirectoryCreated(path))
            for (const std::string& inner : Tree(path))
                paths.push_back(name + "/" + inner);
    }
    return paths;
}

TEST_F(CloudServiceTest, InitializeBuildsTheServiceFoldersOnce)
{
    CloudServiceHandler& service = Service();
    EXPECT_EQ(service.GetServiceName(), "Analytics");
    EXPECT_EQ(service.GetServiceFolder(), ServiceFolder());
    EXPECT_EQ(service.GetArchiveFolder(), ServiceFolder() + "/ArchivedEvents");
    EXPECT_TRUE(IsDirectoryCreated(ServiceFolder() + "/ArchivedEvents"));
    EXPECT_TRUE(service.GetScheduler().IsStarted());
    // The service enters itself in the manager's update list when it starts and leaves it on
    // shutdown, as checked further down.
    EXPECT_EQ(m_Manager->GetUpdateList(), std::vector<CloudServiceHandler*>{&service});
    // A second start changes nothing, also under another project.
    EXPECT_FALSE(service.Initialize("project"));
    EXPECT_FALSE(service.Initialize("other"));
    EXPECT_EQ(service.GetServiceFolder(), ServiceFolder());
    // The refused start must not create folders for the other project either.
    EXPECT_FALSE(FileOrDirectoryExists(PersistentFolder() + "/Kyvex/other"));

    // After a shutdown it may start again, under another project too.
    EXPECT_TRUE(service.Shutdown());
    // The second shutdown has nothing to end and says so with false.
    EXPECT_FALSE(service.Shutdown());
    EXPECT_TRUE(m_Manager->GetUpdateList().empty());
    EXPECT_FALSE(service.GetScheduler().IsStarted());
    EXPECT_TRUE(service.Initialize("other"));
    EXPECT_TRUE(IsDirectoryCreated(ServiceFolder("other") + "/ArchivedEvents"));
}

// The older layout keeps a service under Kyvex, project, Cloud, service name. It is moved only for
// the analytics type, and only while the current layout has no archive folder yet; otherwise the
// old folder stays where it is.
TEST_F(CloudServiceTest, AnAnalyticsServiceTakesOverTheOlderFolderLayout)
{
    struct Case
    {
        const char* name;
        int32_t type;
        bool archiveExists; // the current layout is there already
        bool moved;
    } const cases[] = {
        {"analytics, first run of the current layout", kCloudServiceAnalytics, false, true},
        {"analytics, current layout present", kCloudServiceAnalytics, true, false},
        {"editor analytics", kCloudServiceEditorAnalytics, false, false},
    };
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A project for each row, so that folders of one row do not decide the outcome of the
        // next.
        const std::string project = "p" + std::to_string(round++);
        const char* serviceName = CloudServiceTypeName(c.type);
        const std::string legacy = PersistentFolder() + "/Kyvex/" + project + "/Cloud/" + serviceName;
        ASSERT_TRUE(CreateDirectoryRecursive(legacy + "/ArchivedEvents/145000000000007.00000001"));
        WriteText(legacy + "/ArchivedEvents/145000000000007.00000001/e", "{\"a\":1}\n");
        // A file outside the archive, to show that the whole service folder moves and not just the
        // events.
        WriteText(legacy + "/config", "kept");
        if (c.archiveExists)
        {
            // Must exist before the service starts, since the decision to move is taken during the
            // start.
            ASSERT_TRUE(CreateDirectoryRecursive(ServiceFolder(project, serviceName) + "/ArchivedEvents"));
        }

        CloudServiceHandler& service = Service(c.type, project);
        const std::string current = ServiceFolder(project, serviceName);
        // A move and not a copy: the old folder is gone exactly when the new one has its files.
        EXPECT_EQ(FileOrDirectoryExists(legacy), !c.moved);
        EXPECT_EQ(FileOrDirectoryExists(current + "/ArchivedEvents/145000000000007.00000001/e"), c.moved);
        EXPECT_EQ(FileOrDirectoryExists(current + "/config"), c.moved);
        // The archive folder is there in every row, whether it was moved, found or newly made.
        EXPECT_TRUE(IsDirectoryCreated(current + "/ArchivedEvents"));
        service.Shutdown();
    }
}

TEST_F(CloudServiceTest, NamesOutsideTheServiceFolderAreRefused)
{
    CloudServiceHandler& service = Service();
    ASSERT_TRUE(service.SaveFile("inside", std::string("x")));
    // Taken over the whole temporary folder and not just the service's, so that a file written one
    // level up by '../escape' would show.
    const std::vector<std::string> before = Tree(TempFolder());
    RecordingServiceListener listener;
    service.SetListener(&listener);
    // Both kinds of slash are covered, on their own and with parent steps. The names with a null
    // byte are given their length, because without it the text would end at the null and 'in'
    // would be a plain name.
    const std::string names[] = {"", ".", "..", "../escape", "a/b", "/tmp/absolute", "..\\escape", "a\\b",
                                 std::string("in\0side", 7), std::string("\0", 1)};
    for (const std::string& name : names)
    {
        SCOPED_TRACE("name '" + name + "'");
        // Four calls follow and each must log one refusal, so the log grows by exactly four per
        // name.
        const size_t logged = Logged().size();
        std::string content = "untouched";
        EXPECT_FALSE(service.SaveFile(name, std::string("x")));
        EXPECT_FALSE(service.RestoreFile(name, content));
        EXPECT_EQ(content, "untouched");
        EXPECT_FALSE(service.RestoreFileAsync(name));
        EXPECT_FALSE(service.SaveFileFromServer(name, "http://127.0.0.1/config", WWWRestHeaderMap()));
        ASSERT_EQ(Logged().size(), logged + 4);
        EXPECT_NE(Logged().back().find(kRefused), std::string::npos) << Logged().back();
    }
    // Compared after all names: none of the calls left a file or folder behind, and none led to a
    // platform request.
    EXPECT_EQ(Tree(TempFolder()), before);
    EXPECT_EQ(ScriptedPlatform::created, 0);

    // A project ID goes into the path as one folder name too.
    EXPECT_TRUE(service.Shutdown());
    // An initialized service refuses a second start whatever the project, so the shutdown above is
    // needed for the ID itself to be judged.
    for (const std::string& project : {std::string(""), std::string(".."), std::string("../x"), std::string("a/b"),
                                       std::string("a\\b"), std::string("a\0b", 3)})
    {
        SCOPED_TRACE("project '" + project + "'");
        EXPECT_FALSE(service.Initialize(project));
        EXPECT_FALSE(service.IsInitialized());
        EXPECT_NE(Logged().back().find("the project ID"), std::string::npos) << Logged().back();
    }
    EXPECT_EQ(Tree(TempFolder()), before);
}

TEST_F(CloudServiceTest, SavedFilesHoldExactlyTheBytesAndRestoreThem)
{
    CloudServiceHandler& service = Service();
    const std::string path = ServiceFolder() + "/config";
    // Nine bytes: seven of text, a null and 0xff. The length is given so that the null does not
    // end the string; the file must be handled as bytes, not as text.
    const std::string bytes("{\"a\":1}\0\xff", 9);
    EXPECT_TRUE(service.SaveFile("config", bytes));
    std::string content;
    EXPECT_TRUE(service.RestoreFile("config", content));
    EXPECT_EQ(content, bytes);
    // Shorter than the nine bytes before it, so a write that did not replace the whole file would
    // leave a tail behind.
    EXPECT_TRUE(service.SaveFile("config", std::string("{}")));
    EXPECT_EQ(ReadText(path), "{}");
    // New content goes through a neighbour file ending in .tmp, which must not remain after a
    // successful save.
    EXPECT_FALSE(FileOrDirectoryExists(path + ".tmp"));

    // An empty text empties the file, which then restores as nothing.
    EXPECT_TRUE(service.SaveFile("config", std::string()));
    EXPECT_TRUE(IsFileCreated(path));
    EXPECT_EQ(GetFileLength(path), 0u);
    content = "untouched";
    // An empty file counts as nothing to restore: the call fails and the caller's string stays as
    // it was.
    EXPECT_FALSE(service.RestoreFile("config", content));
    EXPECT_EQ(content, "untouched");
    EXPECT_FALSE(service.RestoreFile("missing", content));

    // A folder of that name cannot be a file.
    ASSERT_TRUE(CreateDirectoryRecursive(ServiceFolder() + "/folder"));
    EXPECT_FALSE(service.SaveFile("folder", std::string("x")));
    EXPECT_FALSE(service.RestoreFile("folder", content));

    // Nothing works on a service that is not running.
    service.Shutdown();
    EXPECT_FALSE(service.SaveFile("config", std::string("x")));
    EXPECT_FALSE(service.RestoreFile("config", content));
    EXPECT_FALSE(service.RestoreFileAsync("config"));
    EXPECT_FALSE(service.SaveFileFromServer("config", "http://127.0.0.1/config", WWWRestHeaderMap()));
}

TEST_F(CloudServiceTest, AWriteThatStopsHalfWayKeepsTheOldContent)
{
    CloudServiceHandler& service = Service();
    const std::string path = ServiceFolder() + "/store";
    ASSERT_TRUE(service.SaveFile("store", std::string("old content")));
    {
        // The process ends in the middle of a write: the bytes so far never
        // reach the file.
        RestFileDownloader writer;
        // The scope ends without the writer being told that the data is complete, so its
        // destructor has to drop the three bytes and the .tmp file.
        ASSERT_TRUE(writer.SetFilePath(path));
        ASSERT_EQ(writer.OnData("new", 3), 3u);
        // Even while the write is under way, readers see the old content.
        EXPECT_EQ(ReadText(path), "old content");
    }
    EXPECT_EQ(ReadText(path), "old content");
    EXPECT_FALSE(FileOrDirectoryExists(path + ".tmp"));

    // A write that cannot take place leaves the file as it was too.
    ASSERT_TRUE(CreateDirectoryRecursive(path + ".tmp"));
    EXPECT_FALSE(service.SaveFile("store", std::string("new content")));
    EXPECT_EQ(ReadText(path), "old content");
}

TEST_F(CloudServiceTest, RestoringInTheBackgroundReportsToTheListener)
{
    CloudServiceHandler& service = Service();
    RecordingServiceListener listener;
    service.SetListener(&listener);
    ASSERT_TRUE(service.SaveFile("config", std::string("{\"a\":1}")));
    EXPECT_TRUE(service.RestoreFileAsync("config"));
    // True means only that the job was accepted. That the file is missing comes out in the report,
    // as 'missing=(none)'.
    EXPECT_TRUE(service.RestoreFileAsync("missing"));
    // Lets the background work finish and its reports arrive before the list is read.
    Settle(service);
    // The list is read under the listener's mutex, as restores are reported from work that the
    // test does not run itself.
    std::lock_guard<std::mutex> lock(listener.mutex);
    EXPECT_EQ(listener.restores, (std::vector<std::string>{"config={\"a\":1}", "missing=(none)"}));
}

// The downloads of a service: answered by the scripted platform.
class CloudDownloadTest : public CloudServiceTest
{
protected:
    // The listener is set before any download starts, so no report is lost.
    void SetUp() override
    {
        CloudServiceTest::SetUp();
        m_Service = &Service();
        m_Service->SetListener(&m_Listener);
    }
    bool Download(const std::string& name, const std::string& url, const WWWRestHeaderMap& headers = {})
    {
        return m_Service->SaveFileFromServer(name, url, headers);
    }
    // Answers one open request and then runs a frame, in which the service takes in the answer,
    // reports it and starts the next download. A failed ASSERT leaves only this helper.
    void Answer(size_t index, const std::string& headerText, const std::string& error, const std::string& body)
    {
        ASSERT_LT(index, ScriptedPlatform::live.size());
        ScriptedPlatform::live[index]->Answer(headerText, error, body);
        Frame(*m_Service);
    }

    CloudServiceHandler* m_Service = nullptr;
    RecordingServiceListener m_Listener;
};

TEST_F(CloudDownloadTest, DownloadsRunOneAfterTheOther)
{
    ASSERT_TRUE(Download("first", "http://127.0.0.1/first"));
    ASSERT_TRUE(Download("second", "http://127.0.0.1/second"));
    Frame(*m_Service);
    // The frame in between gives the service a chance to start the second download, and it must
    // not while the first is open. The count of 2 includes the running one.
    ASSERT_EQ(ScriptedPlatform::live.size(), 1u);
    EXPECT_EQ(ScriptedPlatform::live[0]->GetUrl(), "http://127.0.0.1/first");
    EXPECT_EQ(m_Service->GetDownloadCount(), 2u);

    Answer(0, "Status: HTTP/1.1 200 OK\n", "", "one");
    ASSERT_EQ(m_Listener.downloads.size(), 1u);
    EXPECT_EQ(m_Listener.downloads[0].fileName, "first");
    EXPECT_EQ(m_Listener.downloads[0].responseCode, 200);
    EXPECT_EQ(ReadText(ServiceFolder() + "/first"), "one");
    // The single frame inside Answer has both ended the first download and started the second, so
    // index 0 now means the second request.
    ASSERT_EQ(ScriptedPlatform::live.size(), 1u);
    EXPECT_EQ(ScriptedPlatform::live[0]->GetUrl(), "http://127.0.0.1/second");

    // A failure writes nothing and reports its status.
    Answer(0, "", "404 Not Found", "missing");
    ASSERT_EQ(m_Listener.downloads.size(), 2u);
    EXPECT_EQ(m_Listener.downloads[1].responseCode, 404);
    // The answer had a body, 'missing', but the body of a failed request does not reach the file.
    EXPECT_EQ(GetFileLength(ServiceFolder() + "/second"), 0u);
    EXPECT_EQ(m_Service->GetDownloadCount(), 0u);
    EXPECT_TRUE(ScriptedPlatform::live.empty());
}

TEST_F(CloudDownloadTest, EntityTagsTellWhetherTheFileChanged)
{
    // The file counts as unchanged only if a tag was sent and the answer carries the same one. The
    // row without a sent tag is therefore changed although its answer says abc; it also spells the
    // header Etag, which is found all the same. The 304 comes as an error text, so its body is not
    // written, but its tag is still compared and reported.
    struct Case
    {
        const char* name;
        const char* sent;       // If-None-Match, or null
        const char* headerText; // of the answer
        const char* error;
        bool changed;
        const char* etag;
        int32_t code;
        const char* file;
    } const cases[] = {
        {"same tag", "abc", "Status: HTTP/1.1 200 OK\nETag: abc\n", "", false, "abc", 200, "body"},
        {"other tag", "abc", "Status: HTTP/1.1 200 OK\nETag: xyz\n", "", true, "xyz", 200, "body"},
        {"no tag", "abc", "Status: HTTP/1.1 200 OK\n", "", true, "", 200, "body"},
        {"tag without asking", nullptr, "Status: HTTP/1.1 200 OK\nEtag: abc\n", "", true, "abc", 200, "body"},
        {"not modified", "abc", "ETag: abc\n", "304 Not Modified", false, "abc", 304, ""},
    };
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string name = "file" + std::to_string(round++);
        WWWRestHeaderMap headers;
        if (c.sent)
            headers["If-None-Match"] = c.sent;
        ASSERT_TRUE(Download(name, "http://127.0.0.1/" + name, headers));
        // No frame has run yet: an idle service starts a download within the call itself.
        ASSERT_EQ(ScriptedPlatform::live.size(), 1u);
        if (c.sent)
        {
            EXPECT_EQ(ScriptedPlatform::live[0]->headers.at("If-None-Match"), c.sent);
        }
        Answer(0, c.headerText, c.error, "body");
        // round was raised when the name was made, so it equals the number of reports expected by
        // now: file0 goes with 1.
        ASSERT_EQ(m_Listener.downloads.size(), size_t(round));
        const RecordingServiceListener::Download& report = m_Listener.downloads.back();
        EXPECT_EQ(report.fileName, name);
        EXPECT_EQ(report.changed, c.changed);
        EXPECT_EQ(report.etag, c.etag);
        EXPECT_EQ(report.responseCode, c.code);
        EXPECT_EQ(ReadText(ServiceFolder() + "/" + name), c.file);
    }
}

TEST_F(CloudDownloadTest, ARequestThatCannotBeMadeEndsAsAFailureAndTheNextFollows)
{
    // Applies to the next platform request only, so the first download is refused and the second
    // goes through.
    ScriptedPlatform::RefuseNext(1);
    ASSERT_TRUE(Download("first", "http://127.0.0.1/first"));
    ASSERT_TRUE(Download("second", "http://127.0.0.1/second"));
    Frame(*m_Service);
    // Download returned true for the first one; its failure comes as a report with code 0. It
    // counts as changed, having no tag to compare, and the second request starts by the end of the
    // same frame.
    ASSERT_EQ(m_Listener.downloads.size(), 1u);
    EXPECT_EQ(m_Listener.downloads[0].fileName, "first");
    EXPECT_EQ(m_Listener.downloads[0].responseCode, 0);
    EXPECT_TRUE(m_Listener.downloads[0].changed);
    ASSERT_EQ(ScriptedPlatform::live.size(), 1u);
    EXPECT_EQ(ScriptedPlatform::live[0]->GetUrl(), "http://127.0.0.1/second");
    // With neither a status line nor an error the answer counts as 200, so the body is written.
    Answer(0, "", "", "two");
    EXPECT_EQ(ReadText(ServiceFolder() + "/second"), "two");
}

TEST_F(CloudDownloadTest, NoRequestWithoutAnEndpointAndNoneLeftAfterShutdown)
{
    EXPECT_FALSE(Download("config", ""));
    EXPECT_EQ(ScriptedPlatform::created, 0);

    ASSERT_TRUE(Download("first", "http://127.0.0.1/first"));
    ASSERT_TRUE(Download("second", "http://127.0.0.1/second"));
    ASSERT_EQ(ScriptedPlatform::live.size(), 1u);
    // Ends the open request and drops the waiting one. Neither is reported to the listener.
    EXPECT_TRUE(m_Service->Shutdown());
    EXPECT_EQ(m_Service->GetDownloadCount(), 0u);
    EXPECT_TRUE(ScriptedPlatform::live.empty());
    EXPECT_TRUE(m_Listener.downloads.empty());
}

TEST_F(CloudServiceTest, WithoutAnUploadUrlNothingIsSentAndTheEventsStayArchived)
{
    CloudServiceHandler& service = Service();
    // Blocks of 3 events: the three queued below fill one, so it is archived without waiting for
    // the flush time.
    ASSERT_TRUE(service.StartEventHandler("{\"s\":1}", 3, 300));
    // A dispatcher with a default configuration still starts; having no URL, it just makes no
    // requests.
    ASSERT_TRUE(service.StartEventDispatcher(ServiceConfig(), WWWRestHeaderMap()));
    for (const char* text : {"{\"e\":1}", "{\"e\":2}", "{\"e\":3}"})
        ASSERT_TRUE(Queue(service.GetQueue(), text));
    // Several frames, so that a request made late would be noticed too.
    for (int frame = 0; frame < 3; ++frame)
        Frame(service);
    EXPECT_EQ(ScriptedPlatform::created, 0);
    const std::vector<std::string> archived = Tree(service.GetArchiveFolder());
    ASSERT_EQ(archived.size(), 3u) << "one block folder with its two files";
    // The first entry is the block folder, since Tree lists a folder before its files. The file e
    // holds one event per line.
    EXPECT_EQ(ReadText(service.GetArchiveFolder() + "/" + archived[0] + "/e"), "{\"e\":1}\n{\"e\":2}\n{\"e\":3}\n");

    // Given a URL, the dispatcher finds the block in the archive and sends it.
    ServiceConfig config;
    config.uploadUrl = "http://127.0.0.1/events";
    config.maxEventsPerRequest = 10;
    // The dispatcher takes its configuration when it starts, so it is stopped and started again
    // while the event handler goes on.
    ASSERT_TRUE(service.StopEventDispatcher());
    ASSERT_TRUE(service.StartEventDispatcher(config, WWWRestHeaderMap{{"X-Test", "1"}}));
    Frame(service);
    ASSERT_EQ(ScriptedPlatform::bodies.size(), 1u);
    // The event lines of the file become the elements of one JSON array, next to the header text
    // given to StartEventHandler.
    EXPECT_EQ(ScriptedPlatform::bodies[0], "{\"header\":{\"s\":1},\"events\":[{\"e\":1},{\"e\":2},{\"e\":3}]}");
    // The caller's own headers are sent along with the content type that the upload sets itself.
    EXPECT_EQ(ScriptedPlatform::headers[0].at("X-Test"), "1");
    EXPECT_EQ(ScriptedPlatform::headers[0].at("Content-Type"), "application/json");
    ScriptedPlatform::live[0]->Answer("Status: HTTP/1.1 200 OK\n", "", "{}");
    // Two frames give time for the answer to be taken in and the block folder to be deleted.
    Frame(service);
    Frame(service);
    EXPECT_TRUE(Tree(service.GetArchiveFolder()).empty());
}
}
