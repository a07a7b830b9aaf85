#pragma once
// The lightweight table database a master server keeps: tables of rows
// with typed cells, and the client requests that update a row, query a
// table and remove a row. The client is a thin encoder attached to a peer;
// the server's reply to a query arrives as an ordinary packet 78 whose bytes
// after the identifier are a serialized DatabaseTable.
//
// Request layouts (identifier first; strings are compressed strings):
//   77 update: version tag (3 bytes), table, password, uint8 mode, 1 bit
//      row identifier follows, [uint32 row identifier], uint16 cell count,
//      then per cell the column name and the cell.
//   76 query: version tag, table, password, uint16 0 (no column subset),
//      uint16 0 (no filter), uint16 0 (no row identifiers).
//   81 remove: table, password, uint32 row identifier.
// A cell is uint8 kind and 1 bit empty, then unless empty: a numeric cell
// 64 bits of its double, a string cell a compressed string, a byte block a
// uint32 size and its bytes.
// Threading: that of the peer it is attached to.
#include <string>
#include <vector>

#include "Kits/Net/Peer.h"

namespace net
{
enum DatabaseMessageID : uint8_t
{
    kIdDatabaseQueryRequest = 76,
    kIdDatabaseUpdateRow = 77,
    kIdDatabaseQueryReply = 78,
    kIdDatabaseUnknownTable = 79,
    kIdDatabaseIncorrectPassword = 80,
    kIdDatabaseRemoveRow = 81,
};

struct DatabaseCell
{
    enum Kind : uint8_t
    {
        kNumeric = 0,
        kString = 1,
        kBinary = 2,
    };
    Kind kind = kNumeric;
    bool isEmpty = true;
    double number = 0.0;
    std::vector<uint8_t> bytes;  // a string's text or a block's bytes

    static DatabaseCell Numeric(double value);
    static DatabaseCell String(const std::string& text);
    static DatabaseCell Binary(std::vector<uint8_t> block);
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
    bool operator==(const DatabaseCell& o) const;
    bool operator!=(const DatabaseCell& o) const { return !(*this == o); }

    void Write(BitStream& stream) const;
    // Fails on a kind it does not know or a size beyond the unread bits.
    bool Read(BitStream& stream);
};

struct DatabaseRow
{
    uint32_t rowId = 0;
    std::vector<DatabaseCell> cells;  // one per column
};

struct DatabaseTable
{
    std::vector<std::string> columns;
    std::vector<DatabaseRow> rows;

    // uint16 column count and names, uint32 row count, then each row's
    // identifier and one cell per column.
    void Write(BitStream& stream) const;
    // Fails (and leaves the table empty) on any count or cell the stream
    // cannot hold.
    bool Read(BitStream& stream);
};

// A named cell of an update.
struct DatabaseCellUpdate
{
    std::string column;
    DatabaseCell cell;
};

class LightweightDatabaseClient : public PeerPlugin
{
public:
    void OnAttach(Peer& peer) override { m_Peer = &peer; }
    void OnDetach(Peer&) override { m_Peer = nullptr; }
    bool IsAttached() const { return m_Peer != nullptr; }
    Peer* GetAttachedPeer() const { return m_Peer; }

    // `rowId` null: a new row.
    bool UpdateRow(const uint8_t (&versionTag)[3], const std::string& table, const std::string& password,
                   uint8_t mode, const uint32_t* rowId, const std::vector<DatabaseCellUpdate>& cells,
                   const SystemAddress& server);
    bool QueryTable(const uint8_t (&versionTag)[3], const std::string& table, const std::string& password,
                    const SystemAddress& server);
    bool RemoveRow(const std::string& table, const std::string& password, uint32_t rowId,
                   const SystemAddress& server);

private:
    bool SendRequest(const BitStream& request, const SystemAddress& server);

    Peer* m_Peer = nullptr;
};
}
