/*
 * Tags a type by the CRC-32 of its text, terminating null excluded.
 */
#include "Runtime/Audio/sound/SoundUserData.h"

#include <cstring>

#include "Runtime/Foundation/Hash/CRC32.h"

uint32_t SoundUserDataGeneric::TagOfText(const char* text)
{
    return CRC32End(CRC32Update(CRC32Begin(), text, std::strlen(text)));
}
