#pragma once
// A stretch of a resource file named by an asset (audio clips keep their
// data location this way): the file's path, where the data start and how
// many bytes they are. Serialized as "m_Source", "m_Offset", "m_Size".

#include <cstdint>
#include <string>

struct StreamedResource
{
    std::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    bool operator==(const StreamedResource&) const = default;

    static const char* GetTypeString() { return "StreamedResource"; }

    // Every transfer kind: the text (aligned to 4 after it, as texts are),
    // then the two 64-bit values; all three fields carry meta flag 1.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source", 1);
        transfer.Transfer(m_Offset, "m_Offset", 1);
        transfer.Transfer(m_Size, "m_Size", 1);
    }
};
