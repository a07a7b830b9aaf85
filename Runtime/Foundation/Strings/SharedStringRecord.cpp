/*
 * Creates, retains and releases a counted text; the record carries the label it must be deleted
 * under.
 */
#include "Runtime/Foundation/Strings/SharedStringRecord.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

SharedStringRecord* NewSharedString(std::string text, MemLabelIdentifier label)
{
    SharedStringRecord* record = KYVEX_NEW(SharedStringRecord, label)();
    record->text = std::move(text);
    record->label = label;
    return record;
}

void RetainSharedString(SharedStringRecord& record)
{
    record.references.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseSharedString(SharedStringRecord* record)
{
    // fetch_sub answers the count before the subtraction, so 1 marks the last owner.
    if (record->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    KYVEX_DELETE(record, record->label);
}
