// The master-server client against a fake master server on 127.0.0.1 that
// keeps its tables as the real one does (four cells of its own, the eight
// of the host row, the GUID) and answers updates with row identifiers and
// queries with the table. A registered server is listed to another peer's
// query; repeated or unchanged registrations are not sent; redirects,
// refusals, notices and malformed rows are handled as logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "Kits/Net/LightweightDatabase.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

namespace
{
// Cell numbers in the tests include these four: 7 is the player limit and 9 the IP address.
constexpr size_t kOwnCells = 4; // the master server's own cells in front of the host row

// Answers on the test's own thread, and only while Serve is being called. A test that stops
// serving it therefore leaves its clients waiting, which some tests rely on.
struct FakeMasterServer
{
    net::Peer peer;
    // Keyed by game type. A table comes into being with its first update or AddHost call; a query
    // for a type without one gets the unknown-table reply.
    std::map<std::string, net::DatabaseTable> tables;
    std::vector<uint8_t> requests; // identifiers, in arrival order
    // Answers a query in place of the table when set.
    std::function<void(const net::Packet&)> onQuery;
    // Shared by all tables of this fake, so the first row made is number 1 whatever its game type.
    // Register depends on that.
    uint32_t nextRow = 1;

    FakeMasterServer() { peer.Startup(8, 0, "127.0.0.1"); }
    // The port is read back from the running peer, so tests build their expected log texts from
    // this address instead of a fixed number.
    net::SystemAddress Address() const { return LoopbackAddress(peer.GetOwnAddress().port); }
    int Count(uint8_t identifier) const
    {
        return static_cast<int>(std::count(requests.begin(), requests.end(), identifier));
    }

    static net::DatabaseTable NewTable()
    {
        net::DatabaseTable table;
        table.columns = {"Address",
                         "Owner",
                         "System",
                         "Created",
                         "NAT",
                         "Game name",
                         "Connected players",
                         "Player limit",
                         "Password protected",
                         "IP address",
                         "Port",
                         "Comment",
                         "GUID"};
        return table;
    }

    void Reply(const net::BitStream& stream, const net::SystemAddress& to)
    {
        peer.Send(stream, net::kHighPriority, net::kReliableOrdered, 0, to, false);
    }

    void Serve()
    {
        while (net::Packet* packet = peer.Receive())
        {
            // Recorded before the dispatch, so packets that get no answer are counted as well.
            requests.push_back(packet->data[0]);
            net::BitStream stream(packet->data.data(), packet->length());
            // Skips the identifier, so that both handlers start reading at the three tag bytes.
            stream.IgnoreBytes(1);
            if (packet->data[0] == net::kIdDatabaseUpdateRow)
                Update(stream, *packet);
            else if (packet->data[0] == net::kIdDatabaseQueryRequest)
                Query(stream, *packet);
            // The packet is given back here, so a handler, onQuery included, may use its reference
            // only during the call.
            peer.DeallocatePacket(packet);
        }
    }

    // Reads an update in wire order: tag, table name, password, mode, a bit telling whether a row
    // ID follows, that ID, a 16-bit count, then as many pairs of column name and cell. A failed
    // ASSERT leaves just this function, so Serve still frees the packet.
    void Update(net::BitStream& stream, const net::Packet& packet)
    {
        uint8_t tag[3];
        std::string table, password;
        uint8_t mode = 0;
        bool hasRow = false;
        uint32_t rowId = 0;
        uint16_t count = 0;
        ASSERT_TRUE(stream.ReadBytes(tag, 3) && stream.ReadCompressedString(table) &&
                    stream.ReadCompressedString(password) && stream.Read(mode) && stream.ReadBit(hasRow));
        EXPECT_EQ(2, tag[0]);
        if (hasRow)
        {
            ASSERT_TRUE(stream.Read(rowId));
        }
        ASSERT_TRUE(stream.Read(count));
        // emplace returns the existing table untouched when the game type is already known, so
        // earlier rows survive.
        net::DatabaseTable& rows = tables.emplace(table, NewTable()).first->second;
        auto row =
            std::find_if(rows.rows.begin(), rows.rows.end(), [&](const auto& r) { return hasRow && r.rowId == rowId; });
        // Reached without a row ID, and also with one that the table does not hold; either way the
        // sender gets a new row and is told its number. An update to a known row is not answered.
        if (row == rows.rows.end())
        {
            rows.rows.push_back({nextRow++, std::vector<net::DatabaseCell>(rows.columns.size())});
            // Taken again because push_back can move the rows and invalidate the old iterator.
            row = rows.rows.end() - 1;
            net::BitStream identifier;
            identifier.Write(static_cast<uint8_t>(MasterServerInterface::kHostIdentifier));
            identifier.Write(row->rowId);
            Reply(identifier, packet.systemAddress);
        }
        for (uint16_t i = 0; i < count; ++i)
        {
            std::string column;
            net::DatabaseCell cell;
            ASSERT_TRUE(stream.ReadCompressedString(column) && cell.Read(stream));
            const auto at = std::find(rows.columns.begin(), rows.columns.end(), column);
            ASSERT_NE(at, rows.columns.end()) << column;
            // Cells are placed by column name, so the order sent does not matter, and a column
            // left out keeps its earlier value.
            row->cells[at - rows.columns.begin()] = cell;
        }
        // The last column is filled from the connection's own GUID and not from the fields sent.
        // The listing test compares it with the server's GUID.
        row->cells.back() = net::DatabaseCell::String(packet.guid.ToString());
    }

    void Query(net::BitStream& stream, const net::Packet& packet)
    {
        // A test that sets this back to null gets the table answers again.
        if (onQuery)
        {
            onQuery(packet);
            return;
        }
        uint8_t tag[3];
        std::string table;
        ASSERT_TRUE(stream.ReadBytes(tag, 3) && stream.ReadCompressedString(table));
        const auto found = tables.find(table);
        net::BitStream reply;
        if (found == tables.end())
        {
            reply.Write(static_cast<uint8_t>(net::kIdDatabaseUnknownTable));
            Reply(reply, packet.systemAddress);
            return;
        }
        reply.Write(static_cast<uint8_t>(net::kIdDatabaseQueryReply));
        found->second.Write(reply);
        Reply(reply, packet.systemAddress);
    }

    // A listed host of `type` with the given IP block.
    void AddHost(const std::string& type, const std::string& name, std::vector<uint8_t> ipBlock)
    {
        net::DatabaseTable& rows = tables.emplace(type, NewTable()).first->second;
        std::vector<net::DatabaseCell> cells(kOwnCells);
        for (const net::DatabaseCell& cell :
             {net::DatabaseCell::Numeric(0), net::DatabaseCell::String(name), net::DatabaseCell::Numeric(1),
              net::DatabaseCell::Numeric(4), net::DatabaseCell::Numeric(0),
              net::DatabaseCell::Binary(std::move(ipBlock)), net::DatabaseCell::Numeric(4000), net::DatabaseCell{},
              net::DatabaseCell::String("12345")})
            cells.push_back(cell);
        rows.rows.push_back({nextRow++, cells});
    }
};

// Builds the binary IP cell: each text is cut or zero-padded to one slot, and a text that fills
// its slot has no zero byte after it. Extra bytes make a block whose size is no multiple of a
// slot, for example 16 + 4 = 20.
std::vector<uint8_t> Slots(std::initializer_list<std::string> texts, size_t extraBytes = 0)
{
    std::vector<uint8_t> block;
    for (const std::string& text : texts)
    {
        std::vector<uint8_t> slot(MasterServerInterface::kAddressSlotBytes, 0);
        std::copy_n(text.begin(), std::min(text.size(), slot.size()), slot.begin());
        block.insert(block.end(), slot.begin(), slot.end());
    }
    block.resize(block.size() + extraBytes, 0);
    return block;
}

// Drives the clients and fakes by hand, frame by frame, under a clock the test sets. Client
// objects belong to the fixture, while the fakes are locals of each test.
class MasterServerTest : public NetworkTest
{
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        // SetUp runs for each test, but a function-local static is initialised once per process,
        // so the class is registered a single time.
        static const bool registered = []
        {
            MasterServerInterface::RegisterClass();
            return true;
        }();
        (void)registered;
        // Later SetClock values are to be read against this start: 112 is 12 seconds in, 124 is
        // 24.
        UseClock(100.0);
    }

    void TearDown() override
    {
        // Both slots are emptied before the objects go, so the manager context is not left
        // pointing at a destroyed one.
        GetManagerContext().SetManager(kMasterServerInterfaceSlot, nullptr);
        GetManagerContext().SetManager(kNetworkManagerSlot, nullptr);
        for (int id : m_Masters)
            DestroyObjectByInstanceID(id);
        NetworkTest::TearDown();
    }

    // A master-server client of `fake`; the first one made is the one in
    // its slot, which sees the game peer's packets.
    MasterServerInterface& NewMaster(FakeMasterServer& fake)
    {
        auto& master = *static_cast<MasterServerInterface*>(
            Object::CreateByClassID(MasterServerInterface::kClassID, 0, kMemBaseObject));
        master.m_MasterServerAddress = fake.Address();
        m_Masters.push_back(master.GetInstanceID());
        // A second client, as in the listing test, does not replace the first. It plays the part
        // of another peer and reads packets through its own peer when Run updates it.
        if (m_Masters.size() == 1)
            GetManagerContext().SetManager(kMasterServerInterfaceSlot, &master);
        return master;
    }

    // A running server in slot 13, at the layer's most detailed log level.
    NetworkManager& GameServer()
    {
        NetworkManager& server = NewServer();
        server.m_DebugLevel = 2;
        GetManagerContext().SetManager(kNetworkManagerSlot, &server);
        return server;
    }

    // Frames of the server (when given), every client and every fake until
    // `done` holds.
    bool Run(NetworkManager* server, std::initializer_list<MasterServerInterface*> masters,
             std::initializer_list<FakeMasterServer*> fakes, const std::function<bool()>& done, double seconds = 5)
    {
        const uint64_t end = net::Peer::GetTime() + static_cast<uint64_t>(seconds * 1000);
        do
        {
            if (server != nullptr)
                Frame(*server);
            for (MasterServerInterface* master : masters)
                master->UpdateConnections();
            for (FakeMasterServer* fake : fakes)
                fake->Serve();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (net::Peer::GetTime() < end);
        return false;
    }

    // Compares the end of each recorded entry, so whatever precedes the event name is ignored. The
    // number must match in full: an entry ending in "19" does not satisfy a search for event 1.
    // The size test comes first because the subtraction would wrap for an entry shorter than the
    // suffix.
    bool EventSent(const std::string& suffix) const
    {
        return std::any_of(NetworkMessages().begin(), NetworkMessages().end(),
                           [&](const std::string& entry) {
                               return entry.size() >= suffix.size() &&
                                      entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0;
                           });
    }

    // A server registered as "Arena" of "kyvex-test" with its identifier received.
    void Register(NetworkManager& server, MasterServerInterface& master, FakeMasterServer& fake)
    {
        master.RegisterHost("kyvex-test", "Arena", "two teams");
        ASSERT_TRUE(Run(&server, {&master}, {&fake}, [&] { return master.GetHostIdentifier() == 1; }));
    }

    // Instance IDs in creation order. TearDown destroys by ID, and the count decides which client
    // takes the slot.
    std::vector<int> m_Masters;
};

TEST_F(MasterServerTest, ARegisteredServerIsListedToAnotherPeersQuery)
{
    FakeMasterServer fake;
    NetworkManager& server = GameServer();
    MasterServerInterface& master = NewMaster(fake);
    Register(server, master, fake);
    EXPECT_TRUE(master.IsRegistered());
    EXPECT_TRUE(EventSent("OnMasterServerEvent 3"));
    EXPECT_TRUE(Logged("Received identifier 1 from master server"));
    // No player has joined, so the 1 is the server itself; the 9 is the player limit.
    EXPECT_TRUE(Logged("Sent host registration to master server, registering a non-NAT assisted game as\n \"Arena\", "
                       "1, 9, not password protected, \"two teams\""));

    // Queries the same fake, so the row it reads is the one the first client registered a moment
    // ago.
    MasterServerInterface& client = NewMaster(fake);
    client.QueryHostList("kyvex-test");
    ASSERT_TRUE(Run(&server, {&master, &client}, {&fake}, [&] { return !client.GetHostList().empty(); }));
    EXPECT_TRUE(EventSent("OnMasterServerEvent 4"));
    const HostData& host = client.GetHostList()[0];
    EXPECT_EQ("kyvex-test", host.gameType);
    EXPECT_EQ("Arena", host.gameName);
    EXPECT_EQ("two teams", host.comment);
    EXPECT_EQ(1, host.connectedPlayers);
    EXPECT_EQ(9, host.playerLimit);
    EXPECT_EQ(server.GetLocalPort(), host.port);
    EXPECT_FALSE(host.passwordProtected);
    EXPECT_EQ(server.GetPeer().GetMyGuid().ToString(), host.guid);
    // The loop also passes for an empty list, so the check does not depend on the machine having
    // another interface.
    for (const std::string& ip : host.ip)
        EXPECT_NE("127.0.0.1", ip);
}

TEST_F(MasterServerTest, RegistrationsAreSpacedAndUnchangedRowsStayUnsent)
{
    FakeMasterServer fake;
    NetworkManager& server = GameServer();
    MasterServerInterface& master = NewMaster(fake);
    Register(server, master, fake);
    ASSERT_EQ(1, fake.Count(net::kIdDatabaseUpdateRow));

    // A second registration within 2 s is ignored, silently.
    const size_t logged = m_Log.messages.size();
    master.RegisterHost("kyvex-test", "Arena", "two teams");
    // The server gets time to send before the fake reads, so an update that should not exist would
    // show up in the count.
    PumpFor({&server}, 0.05);
    fake.Serve();
    EXPECT_EQ(1, fake.Count(net::kIdDatabaseUpdateRow));
    EXPECT_EQ(logged, m_Log.messages.size());

    // The periodic update sends nothing while the row is unchanged...
    SetClock(112.0);
    // With a condition that never holds, Run simply uses up its 0.05 seconds. Nothing can be
    // waited for when the point is that no packet arrives.
    Run(
        &server, {&master}, {&fake}, [] { return false; }, 0.05);
    EXPECT_EQ(1, fake.Count(net::kIdDatabaseUpdateRow));
    // ...and the changed row, with its identifier, once something changed.
    server.GetPeer().SetMaximumIncomingConnections(3);
    SetClock(124.0);
    ASSERT_TRUE(Run(&server, {&master}, {&fake}, [&] { return fake.Count(net::kIdDatabaseUpdateRow) == 2; }));
    // Sending the identifier lets the fake find the old row, which is why the table below still
    // has one row and not two.
    EXPECT_TRUE(Logged("Sent host update to master server with identifier 1"));
    EXPECT_EQ(1u, fake.tables["kyvex-test"].rows.size());
    // Three incoming connections plus the server itself make a limit of 4.
    EXPECT_EQ(4.0, fake.tables["kyvex-test"].rows[0].cells[7].number);
}

TEST_F(MasterServerTest, ALostServerReconnectsAndResendsItsRow)
{
    FakeMasterServer fake;
    NetworkManager& server = GameServer();
    // A short timeout lets the server notice the silent loss well within the five seconds Run
    // allows.
    server.GetPeer().SetTimeoutTime(300);
    MasterServerInterface& master = NewMaster(fake);
    Register(server, master, fake);
    fake.peer.CloseConnection(LoopbackAddress(server.GetLocalPort()), false);
    // The first update is the registration and the second the resend after reconnecting.
    // Identifier 1 in the log shows that the old row is updated.
    ASSERT_TRUE(Run(&server, {&master}, {&fake}, [&] { return fake.Count(net::kIdDatabaseUpdateRow) == 2; }));
    EXPECT_TRUE(Logged("Lost connection to master server, reconnecting and resending host info"));
    EXPECT_TRUE(Logged("Sent host update to master server with identifier 1"));
    EXPECT_TRUE(master.IsRegistered());
}

TEST_F(MasterServerTest, AOneCharacterGameGetsNoPeriodicUpdates)
{
    FakeMasterServer fake;
    NetworkManager& server = GameServer();
    MasterServerInterface& master = NewMaster(fake);
    master.RegisterHost("kyvex-test", "A", "");
    ASSERT_TRUE(Run(&server, {&master}, {&fake}, [&] { return master.GetHostIdentifier() == 1; }));
    // The same change of limit and the same clock jump make "Arena" send a second update in the
    // spacing test. Here the count stays at 1, which leaves the length of the name as the
    // difference.
    server.GetPeer().SetMaximumIncomingConnections(3);
    SetClock(124.0);
    Run(
        &server, {&master}, {&fake}, [] { return false; }, 0.05);
    EXPECT_EQ(1, fake.Count(net::kIdDatabaseUpdateRow));
}

TEST_F(MasterServerTest, RegistrationRefusesWhatCannotBeListed)
{
    FakeMasterServer fake;
    // The manager is stopped in all three cases, so the first two also show that empty texts are
    // refused before the running state is looked at.
    NetworkManager& stopped = NewManager("stopped");
    GetManagerContext().SetManager(kNetworkManagerSlot, &stopped);
    MasterServerInterface& master = NewMaster(fake);
    const std::tuple<const char*, const char*, const char*, int> cases[] = {
        {"", "Arena", "Empty game type given during host registration, aborting", 0},
        {"kyvex-test", "", "Empty game name given during host registration, aborting", 1},
        {"kyvex-test", "Arena", "It's not possible to register a host until it is running.", 2},
    };
    // The log is not cleared between cases. That works because each case has its own text and
    // event number, so an earlier one cannot satisfy a later check.
    for (const auto& [type, name, error, event] : cases)
    {
        master.RegisterHost(type, name, "");
        EXPECT_TRUE(Logged(error));
        EXPECT_TRUE(EventSent("OnMasterServerEvent " + std::to_string(event)));
    }
    // A refused registration must not start the server's peer as a side effect.
    EXPECT_FALSE(stopped.GetPeer().IsActive());
}

TEST_F(MasterServerTest, AHostUpdateWaitingForItsConnectionIgnoresTheNext)
{
    FakeMasterServer fake;
    NetworkManager& server = GameServer();
    MasterServerInterface& master = NewMaster(fake);
    master.SendHostUpdate();
    EXPECT_TRUE(Logged("Attempting to connect to master server at 127.0.0.1:" + std::to_string(fake.Address().port)));
    // No frame has run since the first call, so that update is still waiting for its connection.
    master.SendHostUpdate();
    EXPECT_TRUE(Logged("Still waiting for a master server reponse to another host update, ignoring this update."));
    (void)server;
}

TEST_F(MasterServerTest, AnUnknownGameTypeIsReported)
{
    FakeMasterServer fake;
    MasterServerInterface& client = NewMaster(fake);
    client.QueryHostList("nobody-plays-this");
    // No manager is in its slot and no server is running; a query works through the client's own
    // peer alone.
    EXPECT_TRUE(Run(nullptr, {&client}, {&fake}, [&] { return Logged("Unkown game type"); }));
    // Refused inside the call itself, so the log can be checked without running any frames.
    client.QueryHostList("");
    EXPECT_TRUE(Logged("Empty game type given in QueryHostList(), aborting query."));
}

TEST_F(MasterServerTest, ARedirectReissuesTheQueryToTheNewMasterServer)
{
    FakeMasterServer first, second;
    second.AddHost("kyvex-test", "Moved", Slots({"10.0.0.7"}));
    // The redirect carries two addresses, first the new master server and then the facilitator.
    // Nothing has to listen on port 50005, since the test just checks that the address is stored.
    first.onQuery = [&](const net::Packet& packet)
    {
        net::BitStream redirect;
        redirect.Write(static_cast<uint8_t>(MasterServerInterface::kRedirect));
        net::WriteSystemAddress(redirect, second.Address());
        net::WriteSystemAddress(redirect, LoopbackAddress(50005));
        first.Reply(redirect, packet.systemAddress);
    };
    NetworkManager& manager = NewManager("client");
    manager.m_DebugLevel = 1;
    GetManagerContext().SetManager(kNetworkManagerSlot, &manager);
    MasterServerInterface& client = NewMaster(first);
    client.QueryHostList("kyvex-test");
    // Both fakes must be served: the first to send the redirect, the second to answer the query
    // that the client repeats without being asked.
    ASSERT_TRUE(Run(nullptr, {&client}, {&first, &second}, [&] { return !client.GetHostList().empty(); }));
    EXPECT_TRUE(Logged("Redirecting master server host list queries to " + second.Address().ToString()));
    EXPECT_TRUE(Logged("Changing facilitator location to 127.0.0.1:50005"));
    EXPECT_EQ(second.Address(), client.GetMasterServerAddress());
    // The manager keeps the address the client was sent away from, while the client itself already
    // holds the new one.
    EXPECT_EQ(first.Address(), manager.m_PreviousMasterServerAddress);
    EXPECT_EQ(LoopbackAddress(50005), manager.GetFacilitatorAddress());
    EXPECT_EQ("Moved", client.GetHostList()[0].gameName);
    EXPECT_EQ(std::vector<std::string>{"10.0.0.7"}, client.GetHostList()[0].ip);
}

TEST_F(MasterServerTest, AddressBlocksAreReadSlotBySlotAndMalformedSizesAreReported)
{
    FakeMasterServer fake;
    fake.AddHost("kyvex-test", "Twenty", Slots({"10.0.0.1"}, 4)); // 20 bytes
    fake.AddHost("kyvex-test", "Full", Slots({"1234567890123456", "10.0.0.2", "", "10.0.0.3"}));
    fake.AddHost("kyvex-test", "", Slots({"10.0.0.4"})); // no name: not a host
    MasterServerInterface& client = NewMaster(fake);
    client.QueryHostList("kyvex-test");
    // Waits for the event that a list has arrived, which the listing test also sees, so the checks
    // below look at a finished list.
    ASSERT_TRUE(Run(nullptr, {&client}, {&fake}, [&] { return EventSent("OnMasterServerEvent 4"); }));
    EXPECT_TRUE(Logged("Malformed data inside IP information packet. Size was 20.000000"));
    EXPECT_TRUE(Logged("Received malformed data in the host list from the master server\n"));
    // Three rows yield two hosts. The nameless row is dropped, whereas a bad IP block costs
    // "Twenty" its addresses but not its place in the list.
    ASSERT_EQ(2u, client.GetHostList().size());
    EXPECT_EQ("Twenty", client.GetHostList()[0].gameName);
    EXPECT_TRUE(client.GetHostList()[0].ip.empty());
    // A slot without a zero byte ends with the slot; an empty slot ends the list.
    EXPECT_EQ((std::vector<std::string>{"1234567890123456", "10.0.0.2"}), client.GetHostList()[1].ip);
}

TEST_F(MasterServerTest, NoticesAreReadOnlyAsFarAsThePacketHoldsThem)
{
    FakeMasterServer fake;
    MasterServerInterface& client = NewMaster(fake);
    NetworkManager& manager = NewManager("client");
    GetManagerContext().SetManager(kNetworkManagerSlot, &manager);
    fake.onQuery = [&](const net::Packet& packet)
    {
        // The body is the same five bytes each time and the announced length varies: 5 matches it,
        // 400 runs past the packet's end and -3 is negative.
        for (int32_t announced : {5, 400, -3})
        {
            net::BitStream notice;
            notice.Write(static_cast<uint8_t>(MasterServerInterface::kNotice));
            notice.Write(announced);
            notice.WriteBytes("hello", 5);
            fake.Reply(notice, packet.systemAddress);
        }
    };
    client.QueryHostList("kyvex-test");
    ASSERT_TRUE(Run(nullptr, {&client}, {&fake}, [&] { return LoggedPrefix("Malformed message from master server"); }));
    EXPECT_TRUE(Logged("Message from master server: hello"));
    // The malformed report starts with another word, so this prefix counts accepted notices alone,
    // and just the first qualifies.
    EXPECT_EQ(1, CountLoggedPrefix("Message from master server"));
}

TEST_F(MasterServerTest, RepliesOfOtherKindsAreReportedAsTabled)
{
    struct Case
    {
        uint8_t identifier;
        std::string log;
    };
    FakeMasterServer fake;
    NetworkManager& manager = NewManager("client");
    GetManagerContext().SetManager(kNetworkManagerSlot, &manager);
    // One identifier the client has a text for and one it does not know. The second is reported
    // with the sender's address and its number.
    const Case cases[] = {
        {net::kIdDatabaseIncorrectPassword, "Incorrect master server password"},
        {99, "Unknown message from master server (" + fake.Address().ToString() + ") 99"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.log);
        MasterServerInterface& client = NewMaster(fake);
        // The reply is a bare identifier with no body. The lambda holds `c` by reference, which is
        // sound because the query is answered within the same pass of the loop and the next pass
        // replaces the handler.
        fake.onQuery = [&](const net::Packet& packet)
        { fake.Reply(net::BitStream(&c.identifier, 1), packet.systemAddress); };
        client.QueryHostList("kyvex-test");
        EXPECT_TRUE(Run(nullptr, {&client}, {&fake}, [&] { return Logged(c.log); }));
    }
}

TEST_F(MasterServerTest, TheQueryPeerReportsItsDisconnectionAndClosesWhenIdle)
{
    FakeMasterServer fake;
    NetworkManager& manager = NewManager("client");
    manager.m_DebugLevel = 1;
    GetManagerContext().SetManager(kNetworkManagerSlot, &manager);
    MasterServerInterface& client = NewMaster(fake);
    fake.onQuery = [&](const net::Packet& packet) { fake.peer.CloseConnection(packet.systemAddress, true); };
    client.QueryHostList("kyvex-test");
    // The event ends in 19, and the log text below reports the same disconnection.
    ASSERT_TRUE(Run(nullptr, {&client}, {&fake}, [&] { return EventSent("OnDisconnectedFromMasterServer 19"); }));
    EXPECT_TRUE(Logged("Disconnected from master server"));

    // Nothing registered: 20 s after the last query the peer is shut down.
    fake.onQuery = nullptr;
    client.QueryHostList("kyvex-test");
    // The table answers are back and nobody has registered, so an unknown game type is the sign
    // that the second query was completed.
    ASSERT_TRUE(Run(nullptr, {&client}, {&fake}, [&] { return Logged("Unkown game type"); }));
    // Makes sure the peer is running first; otherwise the final check could pass without any
    // shutdown.
    ASSERT_TRUE(client.GetOwnPeer().IsActive());
    // The query was made at 100, so 119 is still within the 20 seconds and 121 is past them.
    SetClock(119.0);
    client.UpdateConnections();
    EXPECT_TRUE(client.GetOwnPeer().IsActive());
    SetClock(121.0);
    client.UpdateConnections();
    EXPECT_FALSE(client.GetOwnPeer().IsActive());
}

TEST_F(MasterServerTest, WithoutAMasterServerHostNothingIsSent)
{
    NetworkManager& server = GameServer();
    // Created directly because NewMaster would fill in the address this test needs to be missing.
    auto& master = *static_cast<MasterServerInterface*>(
        Object::CreateByClassID(MasterServerInterface::kClassID, 0, kMemBaseObject));
    // Still recorded, so that TearDown destroys it like the others.
    m_Masters.push_back(master.GetInstanceID());
    master.QueryHostList("kyvex-test");
    master.RegisterHost("kyvex-test", "Arena", "");
    // The query and the registration each log the message once, which makes two.
    EXPECT_EQ(2, CountLogged("Cannot resolve master server address, you must be connected to the internet before "
                             "using it or set the address to something accessible to you."));
    EXPECT_FALSE(master.GetOwnPeer().IsActive());
    EXPECT_EQ(0u, server.GetPeer().NumberOfConnections());
}

TEST_F(MasterServerTest, RegistrationInALoopbackOnlyNamespaceFindsNoInternalAddress)
{
    FakeMasterServer fake;
    NetworkManager& server = GameServer();
    MasterServerInterface& master = NewMaster(fake);
    // Connected first: the sockets stay where they were opened.
    ASSERT_TRUE(server.GetPeer().Connect("127.0.0.1", fake.Address().port, ""));
    ASSERT_TRUE(Run(&server, {&master}, {&fake}, [&] { return server.GetPeer().IsConnected(fake.Address()); }));
    std::string reason;
    // Creating the namespace can fail for reasons outside this code, so the test is then skipped
    // with the reason given.
    if (!RunInLoopbackNamespace([&] { master.RegisterHost("kyvex-test", "Arena", ""); }, reason))
        GTEST_SKIP() << reason;
    EXPECT_TRUE(Logged("Could not retrieve internal IP address. Host registration failed."));
    // Despite the logged text the row is still sent and gets its identifier; what it lacks is the
    // content of cell 9, the IP address.
    ASSERT_TRUE(Run(&server, {&master}, {&fake}, [&] { return master.GetHostIdentifier() == 1; }));
    EXPECT_TRUE(fake.tables["kyvex-test"].rows[0].cells[9].bytes.empty());
}
} // namespace
