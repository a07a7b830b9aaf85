/*
 * Expands the one list of messages twice, into a global identifier for each with message ID -1 and
 * into a static table of their addresses, returned with its length.
 */
#include "Runtime/Objects/MessageIdentifiers.h"

#define KYVEX_DEFINE_MESSAGE(name, type, className, options) \
    MessageIdentifier k##name = {#name, className, -1, type, options};
KYVEX_MESSAGE_IDENTIFIERS(KYVEX_DEFINE_MESSAGE)
#undef KYVEX_DEFINE_MESSAGE

MessageIdentifier* const* GetAllMessageIdentifiers(int& count)
{
#define KYVEX_LIST_MESSAGE(name, type, className, options) &k##name,
    static MessageIdentifier* const all[] = {KYVEX_MESSAGE_IDENTIFIERS(KYVEX_LIST_MESSAGE)};
#undef KYVEX_LIST_MESSAGE
    count = int(sizeof(all) / sizeof(all[0]));
    return all;
}
