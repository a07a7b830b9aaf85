/*
 * Keeps a text in one of three states, empty, owned or borrowed, with FreeOwned as the way back to
 * empty. Conversion from UTF-8 and copying allocate a buffer, even when the copied text is
 * borrowed, while SetFromManagedString only points at the caller's units. CopyFrom overwrites the
 * fields without freeing, so assignment calls FreeOwned first.
 */
#include "Runtime/Foundation/Types/UTF16String.h"

#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Types/UnicodeConversion.h"

namespace
{
uint16_t* AllocateUnits(size_t count)
{
    return static_cast<uint16_t*>(AllocateMemory(count * sizeof(uint16_t), 16, kMemUTF16String, 0, __FILE__, __LINE__));
}
}

UTF16String::UTF16String(const char* utf8Text)
{
    size_t byteLength = utf8Text ? std::strlen(utf8Text) : 0;
    if (byteLength == 0)
        return;
    // One unit per byte is enough: sequences of one to three bytes give one unit, four bytes give
    // two, and each replacement character uses up at least one byte.
    m_Text = AllocateUnits(byteLength);
    m_Owns = true;
    size_t units = 0;
    UTF8ToUTF16Text(utf8Text, byteLength, m_Text, units);
    // A text holding only a cut-short sequence, such as E2 82, gives no units; the empty text must
    // stay null and not owned.
    if (units == 0)
    {
        FreeOwned();
        return;
    }
    m_Length = int32_t(units);
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyFrom(other);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
    {
        FreeOwned();
        CopyFrom(other);
    }
    return *this;
}

UTF16String::~UTF16String()
{
    FreeOwned();
}

void UTF16String::SetFromManagedString(const uint16_t* units, int32_t length)
{
    FreeOwned();
    if (units == nullptr || length <= 0)
        return;
    m_Text = const_cast<uint16_t*>(units);
    m_Length = length;
}

void UTF16String::FreeOwned()
{
    if (m_Owns)
        FreeMemory(m_Text, kMemUTF16String);
    m_Text = nullptr;
    m_Length = 0;
    m_Owns = false;
}

void UTF16String::CopyFrom(const UTF16String& other)
{
    if (other.m_Length == 0)
        return;
    m_Text = AllocateUnits(size_t(other.m_Length));
    std::memcpy(m_Text, other.m_Text, size_t(other.m_Length) * sizeof(uint16_t));
    m_Length = other.m_Length;
    m_Owns = true;
}
