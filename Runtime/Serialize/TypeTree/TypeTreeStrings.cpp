#include "Runtime/Serialize/TypeTree/TypeTreeStrings.h"

#include <cstring>

const char* FindTypeTreeCommonString(const char* text)
{
    if (text == nullptr)
        return nullptr;
    if (const CommonStringTable* table = GetCommonStringTable())
        return FindCommonString(table, text);
    if (IsCommonStringPointer(text))
        return text;
    // Before the table exists: a scan of the buffer (about a hundred names).
    for (const char* entry = CommonStringBufferBegin(); entry < CommonStringBufferEnd(); entry += std::strlen(entry) + 1)
        if (std::strcmp(entry, text) == 0)
            return entry;
    return nullptr;
}
