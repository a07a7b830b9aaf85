/*
 * Serializes database cells and tables to a BitStream and back, and builds the update, query and
 * remove requests. A table writes its columns and then lets DatabaseCell::Write add each cell;
 * reading mirrors that order field by field, so both sides must change together. Counts and sizes
 * taken from the stream are compared with its unread bits before memory is reserved for them. Each
 * request is put together in a local stream and handed to SendRequest, which passes it to the
 * attached peer.
 */
#include "Kits/Net/LightweightDatabase.h"

#include <cstring>

namespace net
{
DatabaseCell DatabaseCell::Numeric(double value)
{
    DatabaseCell cell;
    cell.kind = kNumeric;
    cell.isEmpty = false;
    cell.number = value;
    return cell;
}

DatabaseCell DatabaseCell::String(const std::string& text)
{
    DatabaseCell cell;
    cell.kind = kString;
    cell.isEmpty = false;
    cell.bytes.assign(text.begin(), text.end());
    return cell;
}

DatabaseCell DatabaseCell::Binary(std::vector<uint8_t> block)
{
    DatabaseCell cell;
    cell.kind = kBinary;
    cell.isEmpty = false;
    cell.bytes = std::move(block);
    return cell;
}

// The value fields are compared whatever the kind is, and number with the double's own ==, so a
// NaN cell differs from itself.
bool DatabaseCell::operator==(const DatabaseCell& o) const
{
    return kind == o.kind && isEmpty == o.isEmpty && number == o.number && bytes == o.bytes;
}

void DatabaseCell::Write(BitStream& stream) const
{
    stream.Write(static_cast<uint8_t>(kind));
    stream.WriteBit(isEmpty);
    if (isEmpty)
        return;
    switch (kind)
    {
    case kNumeric:
    {
        // The double goes through a uint64_t so that its bits travel in the stream's byte order,
        // not the machine's.
        uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        stream.Write(bits);
        break;
    }
    case kString:
        stream.WriteCompressedString(Text());
        break;
    case kBinary:
        stream.Write(static_cast<uint32_t>(bytes.size()));
        stream.WriteBytes(bytes.data(), bytes.size());
        break;
    }
}

bool DatabaseCell::Read(BitStream& stream)
{
    uint8_t kindByte = 0;
    bool empty = true;
    // The kind is checked before the cast, so the switch below has a case for each value that
    // reaches it. The cell is reset after this test, so a bad header leaves the old content as it
    // was.
    if (!stream.Read(kindByte) || kindByte > kBinary || !stream.ReadBit(empty))
        return false;
    *this = DatabaseCell{};
    kind = static_cast<Kind>(kindByte);
    isEmpty = empty;
    if (empty)
        return true;
    switch (kind)
    {
    case kNumeric:
    {
        uint64_t bits = 0;
        if (!stream.Read(bits))
            return false;
        std::memcpy(&number, &bits, sizeof number);
        return true;
    }
    case kString:
    {
        std::string text;
        if (!stream.ReadCompressedString(text))
            return false;
        bytes.assign(text.begin(), text.end());
        return true;
    }
    case kBinary:
    {
        uint32_t size = 0;
        // Widened to 64 bits because 0x20000000 * 8 would wrap to 0 in 32 bits and pass. The check
        // comes before resize, so a false size reserves no memory.
        if (!stream.Read(size) || static_cast<uint64_t>(size) * 8 > stream.GetNumberOfUnreadBits())
            return false;
        bytes.resize(size);
        return stream.ReadBytes(bytes.data(), size);
    }
    }
    return false;
}

void DatabaseTable::Write(BitStream& stream) const
{
    stream.Write(static_cast<uint16_t>(columns.size()));
    for (const std::string& column : columns)
        stream.WriteCompressedString(column);
    stream.Write(static_cast<uint32_t>(rows.size()));
    for (const DatabaseRow& row : rows)
    {
        stream.Write(row.rowId);
        // The reader expects one cell per column: a short row is filled up with empty cells, and
        // surplus cells are left out.
        for (size_t i = 0; i < columns.size(); ++i)
            (i < row.cells.size() ? row.cells[i] : DatabaseCell{}).Write(stream);
    }
}

bool DatabaseTable::Read(BitStream& stream)
{
    // The least a column name (16 bits) and a row (32 bits of identifier and
    // 9 bits a cell) take, so no count promises more than the stream holds.
    constexpr uint64_t kMinimumCellBits = 9;
    *this = DatabaseTable{};
    uint16_t columnCount = 0;
    uint32_t rowCount = 0;
    bool ok = stream.Read(columnCount) && columnCount * uint64_t{16} <= stream.GetNumberOfUnreadBits();
    for (uint16_t i = 0; ok && i < columnCount; ++i)
    {
        columns.emplace_back();
        ok = stream.ReadCompressedString(columns.back());
    }
    // With 2 columns a row takes at least 32 + 2 * 9 = 50 bits, so 3 rows need 150 unread bits.
    // The product is 64 bits wide and cannot overflow, as the row count has 32 bits and the column
    // count 16.
    ok = ok && stream.Read(rowCount) &&
         rowCount * (32 + columnCount * kMinimumCellBits) <= stream.GetNumberOfUnreadBits();
    for (uint32_t r = 0; ok && r < rowCount; ++r)
    {
        DatabaseRow row;
        ok = stream.Read(row.rowId);
        row.cells.resize(columnCount);
        // After the first failure the short-circuit skips the remaining cells, and the half-read
        // table is cleared below.
        for (DatabaseCell& cell : row.cells)
            ok = ok && cell.Read(stream);
        rows.push_back(std::move(row));
    }
    if (!ok)
        *this = DatabaseTable{};
    return ok;
}

bool LightweightDatabaseClient::SendRequest(const BitStream& request, const SystemAddress& server)
{
    // A detached client returns false here. True means that the peer took the message, not that
    // the server carried it out.
    return m_Peer != nullptr && m_Peer->Send(request, kHighPriority, kReliableOrdered, 0, server, false);
}

bool LightweightDatabaseClient::UpdateRow(const uint8_t (&versionTag)[3], const std::string& table,
                                          const std::string& password, uint8_t mode, const uint32_t* rowId,
                                          const std::vector<DatabaseCellUpdate>& cells, const SystemAddress& server)
{
    BitStream request;
    request.Write(static_cast<uint8_t>(kIdDatabaseUpdateRow));
    request.WriteBytes(versionTag, sizeof versionTag);
    request.WriteCompressedString(table);
    request.WriteCompressedString(password);
    request.Write(mode);
    request.WriteBit(rowId != nullptr);
    if (rowId != nullptr)
        request.Write(*rowId);
    request.Write(static_cast<uint16_t>(cells.size()));
    for (const DatabaseCellUpdate& update : cells)
    {
        request.WriteCompressedString(update.column);
        update.cell.Write(request);
    }
    return SendRequest(request, server);
}

bool LightweightDatabaseClient::QueryTable(const uint8_t (&versionTag)[3], const std::string& table,
                                           const std::string& password, const SystemAddress& server)
{
    BitStream request;
    request.Write(static_cast<uint8_t>(kIdDatabaseQueryRequest));
    request.WriteBytes(versionTag, sizeof versionTag);
    request.WriteCompressedString(table);
    request.WriteCompressedString(password);
    for (int i = 0; i < 3; ++i)
        request.Write(uint16_t{0});
    return SendRequest(request, server);
}

// Unlike the update and the query, this request has no version tag: the table name follows the
// identifier directly.
bool LightweightDatabaseClient::RemoveRow(const std::string& table, const std::string& password, uint32_t rowId,
                                          const SystemAddress& server)
{
    BitStream request;
    request.Write(static_cast<uint8_t>(kIdDatabaseRemoveRow));
    request.WriteCompressedString(table);
    request.WriteCompressedString(password);
    request.Write(rowId);
    return SendRequest(request, server);
}
}
