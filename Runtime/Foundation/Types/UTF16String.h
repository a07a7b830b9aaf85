#pragma once
// UTF16String: a UTF-16 text that either owns its code units (allocated under
// kMemUTF16String) or borrows them from a managed string. An empty text is
// {null, 0, not owned}. Threading: none; one owner at a time. A borrowed text
// is valid only while the managed string it came from is alive.

#include <cstdint>

class UTF16String
{
public:
    UTF16String() = default;
    // Converts UTF-8 leniently: each illegal sequence becomes U+FFFD and a
    // sequence cut short at the end is left out.
    explicit UTF16String(const char* utf8Text);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    // Borrows the code units of a managed string (as the scripting layer
    // hands them over: chars and length) without owning them; null or empty
    // gives the empty text.
    void SetFromManagedString(const uint16_t* units, int32_t length);

    const uint16_t* text() const { return m_Text; }
    int32_t length() const { return m_Length; }
    bool owns() const { return m_Owns; }

private:
    void FreeOwned();
    void CopyFrom(const UTF16String& other);

    uint16_t* m_Text = nullptr;
    int32_t m_Length = 0; // in code units
    bool m_Owns = false;
};
