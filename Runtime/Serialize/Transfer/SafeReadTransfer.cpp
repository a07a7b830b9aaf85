/*
 * Reads an object whose stored layout, described by a type tree, may differ from the one the code
 * asks for. BeginTransfer looks up a requested field by name below the top stack entry, pushes an
 * entry with its byte position and answers how it can be read; EndTransfer pops it. StoredEnd
 * supplies the positions by stepping over stored nodes, and array elements get theirs from
 * ElementPosition. SetupReadFrom must come before the first field of each object. Once m_Corrupted
 * is set, lookups below the root answer kFieldNotFound.
 */
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

#include "Runtime/Serialize/SerializeLog.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"

#include <cstring>

namespace
{
// As the largest SInt32 it fails the cachedElementIndex test in ElementPosition, so the first
// lookup in an array starts from its first element.
const SInt32 kNoCachedElement = 2147483647;

bool HasAlignment(const TypeTreeNode& node)
{
    return (node.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) != 0;
}

bool ContainsName(const std::vector<const char*>* names, const char* name)
{
    if (names == nullptr)
        return false;
    for (const char* former : *names)
        if (std::strcmp(former, name) == 0)
            return true;
    return false;
}
}

// The global mapping is taken here, once; SetupReadFrom does not fetch it again.
SafeReadTransfer::SafeReadTransfer()
    : TransferBase(0), m_Mapping(GetGlobalPPtrFileMapping()), m_Start(0), m_StoredSize(0), m_FieldDone(false),
      m_Corrupted(false), m_TypelessPosition(-1), m_Renames(nullptr)
{
    m_Stack.reserve(64);
    m_Arrays.reserve(64);
}

// Clears the stacks and the corruption mark, so one reader can serve object after object.
void SafeReadTransfer::SetupReadFrom(const TypeTreeIterator& storedRoot, size_t start, size_t storedSize, UInt32 options)
{
    m_StoredRoot = storedRoot;
    m_Start = static_cast<SInt64>(start);
    m_StoredSize = static_cast<SInt64>(storedSize);
    m_Flags = options;
    m_Stack.clear();
    m_Arrays.clear();
    m_Corrupted = false;
}

void SafeReadTransfer::MarkCorrupted()
{
    m_Corrupted = true;
    m_Reader.ReportCorrupted();
}

// A position outside the object leaves 0 bytes. With m_Start 100 and m_StoredSize 40, position 120
// leaves 20 bytes to check the count against.
bool SafeReadTransfer::CountFits(SInt64 count, size_t minimumSize, SInt64 position)
{
    SInt64 end = m_Start + m_StoredSize;
    SInt64 left = position >= m_Start && position < end ? end - position : 0;
    if (StoredCountFits(count, minimumSize, static_cast<size_t>(left)))
        return true;
    MarkCorrupted();
    return false;
}

// The stored element's size bounds the count, not the size of the type it
// is read into: an array stored as floats may be read into doubles.
bool SafeReadTransfer::ArrayCountFits(SInt64 count)
{
    // A stored node can be named and typed "Array" without the children of one.
    const TypeTreeIterator element = m_Stack.back().node.Children().Next();
    // The first child of an array node is its size and the second its element. An element of
    // variable size (-1) is counted as one byte, and the 4 added to the position steps over the
    // stored count.
    const SInt32 elementSize = element.IsNull() ? 1 : element.GetNode().m_ByteSize;
    return CountFits(count, elementSize >= 0 ? static_cast<size_t>(elementSize) : 1, m_Stack.back().position + 4);
}

size_t SafeReadTransfer::BytesLeftToRead() const
{
    // The cursor rests on the start of the last matched child, so the answer can include bytes
    // that have already been read.
    const SInt64 next = m_Stack.empty() ? m_Start : m_Stack.back().cursorPosition;
    const SInt64 left = m_Start + m_StoredSize - next;
    return left > 0 ? static_cast<size_t>(left) : 0;
}

// Where a stored node that starts at position ends. Counts are bounded by the
// object's bytes, so a hostile count can neither loop long nor read far.
SInt64 SafeReadTransfer::StoredEnd(const TypeTreeIterator& node, SInt64 position)
{
    const TypeTreeNode& stored = node.GetNode();
    const SInt64 limit = m_Start + m_StoredSize;
    // One past the limit is the failure answer; callers recognise it by comparing with the limit.
    if (m_Corrupted || position > limit)
        return limit + 1;
    // Only the flag for aligned children rules out the plain addition, because the node's own
    // alignment is applied at the end.
    if (stored.m_ByteSize != -1 && !(stored.m_MetaFlag & kAnyChildUsesAlignBytesFlag))
        position += stored.m_ByteSize;
    else if (stored.m_IsArray)
    {
        SInt32 count = 0;
        ReadStoredValue(position, count);
        position += 4;
        TypeTreeIterator element = node.Children().Next();
        const TypeTreeNode& elementNode = element.GetNode();
        // Elements of variable or aligned size must be stepped over one by one; the others are
        // skipped with a single multiplication.
        if (elementNode.m_ByteSize == -1 || HasAlignment(elementNode))
        {
            if (!CountFits(count, 1, position))
                return limit + 1;
            for (SInt32 i = 0; i < count && position <= limit; ++i)
            {
                SInt64 next = StoredEnd(element, position);
                if (next == position)
                    break; // an element of no bytes: every later one is empty too
                position = next;
            }
        }
        else
        {
            if (!CountFits(count, elementNode.m_ByteSize, position))
                return limit + 1;
            position += static_cast<SInt64>(count) * elementNode.m_ByteSize;
        }
    }
    else
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && position <= limit; child = child.Next())
            position = StoredEnd(child, position);
    // Rounds up to a multiple of 4 in the reader's own offsets, not relative to m_Start: 13
    // becomes 16, and 16 stays 16.
    if (stored.m_MetaFlag & kAlignBytesFlag)
        position = (position + 3) & ~SInt64(3);
    return position;
}

bool SafeReadTransfer::MatchesName(const TypeTreeIterator& child, const char* name, const std::vector<const char*>* local,
                                   const std::vector<const char*>* global) const
{
    const char* stored = child.Name();
    return std::strcmp(stored, name) == 0 || ContainsName(local, stored) || ContainsName(global, stored);
}

// Each call hands out the next element of the innermost array. With 12-byte elements starting at
// 104, the third call has index 2 and answers 128. For elements of varying size the last position
// is cached, so reading an array in order steps over each element once instead of starting again
// every time.
SInt64 SafeReadTransfer::ElementPosition(const TypeTreeIterator& element, SInt64 firstPosition)
{
    ArrayRecord& record = m_Arrays.back();
    const SInt32 e = record.elementIndex++;
    const TypeTreeNode& node = element.GetNode();
    if (node.m_ByteSize != -1 && !HasAlignment(node))
        return firstPosition + static_cast<SInt64>(e) * node.m_ByteSize;

    SInt64 position = firstPosition;
    SInt32 index = 0;
    if (record.cachedElementIndex <= e)
    {
        position = record.cachedPosition;
        index = record.cachedElementIndex;
    }
    for (; index < e && position <= m_Start + m_StoredSize; ++index)
        position = StoredEnd(element, position);
    record.cachedElementIndex = e;
    record.cachedPosition = position;
    return position;
}

// Every answer except kFieldNotFound leaves an entry on the stack, even a type mismatch without a
// converter, and the caller must then call EndTransfer.
int SafeReadTransfer::BeginTransfer(const char* name, const char* typeName, ConversionFunction** converter, bool allowTypeMismatch)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_FieldDone = false;

    if (m_Stack.empty())
    {
        if (std::strcmp(name, m_StoredRoot.Name()) != 0)
            SerializeLogAssert("name != m_OldBaseType.Name ()");
        m_Stack.push_back({m_StoredRoot, typeName, m_Start, 1, m_Start, m_StoredRoot.Children()});
        return kFieldMatched;
    }
    if (m_Corrupted)
        return kFieldNotFound;

    StackEntry& parent = m_Stack.back();
    const SInt64 limit = m_Start + m_StoredSize;
    TypeTreeIterator match;
    SInt64 matchPosition = 0;
    // Searching on from the last match makes fields requested in stored order cost one pass in
    // total.
    for (; !parent.cursor.IsNull() && parent.cursorPosition <= limit; parent.cursor = parent.cursor.Next())
    {
        if (std::strcmp(parent.cursor.Name(), name) == 0)
        {
            match = parent.cursor;
            matchPosition = parent.cursorPosition;
            break;
        }
        parent.cursorPosition = StoredEnd(parent.cursor, parent.cursorPosition);
    }
    if (match.IsNull())
    {
        // Second search, from the first child and with former names. If a, b and c are stored and
        // c is read before a, the forward search runs off the end and a is found here. Renames are
        // looked up under the type the code requested, not the stored one.
        const std::vector<const char*>* local = m_Renames ? FindFormerFieldNames(*m_Renames, parent.requestedType, name) : nullptr;
        const std::vector<const char*>* global = FindFormerFieldNames(GetFieldRenames(), parent.requestedType, name);
        SInt64 position = parent.position;
        for (TypeTreeIterator child = parent.node.Children(); !child.IsNull() && position <= limit; child = child.Next())
        {
            if (MatchesName(child, name, local, global))
            {
                match = child;
                matchPosition = position;
                break;
            }
            position = StoredEnd(child, position);
        }
    }
    if (match.IsNull() || m_Corrupted || matchPosition > limit)
        return kFieldNotFound;

    // The cursor stays on the match and does not move past it, so repeated requests for an array's
    // element find the same node again.
    parent.cursor = match;
    parent.cursorPosition = matchPosition;
    SInt64 position = matchPosition;
    // The size child is excluded, so reading it does not use up an element index.
    if (parent.node.GetNode().m_IsArray && !(match == parent.node.Children()) && !m_Arrays.empty())
        position = ElementPosition(match, matchPosition);
    if (m_Corrupted || position > limit)
        return kFieldNotFound;

    m_Stack.push_back({match, typeName, position, 1, position, match.Children()});
    const TypeTreeNode& stored = match.GetNode();
    if (allowTypeMismatch || std::strcmp(match.Type(), typeName) == 0)
    {
        // The fast path is answered only for a node of fixed size with no alignment in it.
        if (stored.m_ByteSize == -1)
            return kFieldMatched;
        return HasAlignment(stored) ? kFieldMatched : kFieldFastPath;
    }
    if (converter != nullptr)
        *converter = FindBasicTypeConverter(match.Type(), typeName);
    return kFieldConverted;
}

void SafeReadTransfer::EndTransfer()
{
    m_Stack.pop_back();
    m_FieldDone = true;
}

// Returns 1 with the array open, to be closed by EndArrayTransfer, or 0 with nothing left to
// close. size keeps the caller's value when the stored node has no size child or none that
// converts.
int SafeReadTransfer::BeginArrayTransfer(const char* name, const char* typeName, SInt32& size)
{
    int match = BeginTransfer(name, typeName, nullptr, false);
    if (match == kFieldNotFound)
        return 0;
    if (match < 0)
    {
        EndTransfer();
        return 0;
    }
    ConversionFunction* converter = nullptr;
    int sizeMatch = BeginTransfer("size", "int", &converter, false);
    if (sizeMatch > 0)
        ReadStoredValue(CurrentPosition(), size);
    else if (sizeMatch < 0 && converter != nullptr)
        converter(&size, *this);
    if (sizeMatch != kFieldNotFound)
        EndTransfer();
    m_Arrays.push_back({0, -1, kNoCachedElement});
    return 1;
}

void SafeReadTransfer::EndArrayTransfer()
{
    m_Arrays.pop_back();
    EndTransfer();
}

// The expected version belongs to the top entry and starts at 1, so it must be set after the
// type's BeginTransfer and before the version is compared.
void SafeReadTransfer::SetVersion(int version)
{
    if (!m_Stack.empty())
        m_Stack.back().expectedVersion = version;
}

bool SafeReadTransfer::IsCurrentVersion() const
{
    return m_Stack.back().node.GetNode().m_Version == m_Stack.back().expectedVersion;
}

bool SafeReadTransfer::IsVersion(int version) const { return m_Stack.back().node.GetNode().m_Version == version; }
bool SafeReadTransfer::IsVersionSmallerOrEqual(int version) const { return m_Stack.back().node.GetNode().m_Version <= version; }

// Leaves the position of the bytes in m_TypelessPosition for the TransferTypelessData call that
// follows, since the stack entry is gone by then.
void SafeReadTransfer::TransferTypeless(SInt32* byteCount, const char* name, UInt32)
{
    // Reset first, so that a missing field or a refused count cannot leave the position of an
    // earlier one.
    m_TypelessPosition = -1;
    SInt32 count = 0;
    if (!BeginArrayTransfer(name, "TypelessData", count))
    {
        *byteCount = 0;
        return;
    }
    SInt64 dataPosition = m_Stack.back().position + 4;
    if (!CountFits(count, 1, dataPosition))
        count = 0;
    else
        m_TypelessPosition = dataPosition;
    *byteCount = count;
    EndArrayTransfer();
}

void SafeReadTransfer::TransferTypelessData(SInt32 byteCount, void* destination)
{
    if (byteCount > 0 && destination != nullptr && m_TypelessPosition >= 0)
        m_Reader.ReadAt(static_cast<size_t>(m_TypelessPosition), destination, byteCount);
}

void SafeReadTransfer::TransferPPtrData(SInt32& instanceID)
{
    // Outside a serialized file "m_FileID" holds the instance ID itself, so a
    // reference whose stored members are absent keeps the one it had; from a
    // file the pair decodes to 0 then.
    SInt32 fileID = (m_Flags & kReadWriteFromSerializedFile) ? 0 : instanceID;
    SInt64 pathID = 0;
    Transfer(fileID, "m_FileID");
    Transfer(pathID, "m_PathID");
    // Without the serialized-file option {7, 0} gives 7; with it and no mapping, {0, 7} gives 7.
    instanceID = DecodePPtr(m_Mapping, m_Flags, fileID, pathID);
}
