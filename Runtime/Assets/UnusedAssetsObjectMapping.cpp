/*
 * Keeps a hash table whose lookups, inserts and erases share one probe, BucketOf. The
 * constructor's Rehash allocates the first array, so the other methods can rely on having buckets.
 * Insert and Rehash call each other: Insert asks for a larger or cleaner table, and Rehash refills
 * it through Insert.
 */
#include "Runtime/Assets/UnusedAssetsObjectMapping.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Hash/IntegerHash.h"

UnusedAssetsObjectMapping::UnusedAssetsObjectMapping(MemLabelIdentifier label) : m_Label(label)
{
    Rehash(kMinBucketCount);
}

UnusedAssetsObjectMapping::~UnusedAssetsObjectMapping()
{
    if (m_Buckets)
        KYVEX_FREE(m_Label, m_Buckets);
}

size_t UnusedAssetsObjectMapping::BucketCountFor(size_t entries)
{
    // 15 entries fit in 32 buckets, but 16 take 64, because 16 is not below half of 32.
    size_t buckets = kMinBucketCount;
    while (entries >= buckets / 2)
        buckets *= 2;
    return buckets;
}

size_t UnusedAssetsObjectMapping::HomeBucket(int32_t instanceID) const
{
    return JenkinsIntegerHash(uint32_t(instanceID)) & (m_BucketCount - 1);
}

void UnusedAssetsObjectMapping::Reserve(size_t entries)
{
    const size_t wanted = BucketCountFor(entries);
    if (wanted > m_BucketCount)
        Rehash(wanted);
}

size_t UnusedAssetsObjectMapping::BucketOf(int32_t instanceID) const
{
    const size_t mask = m_BucketCount - 1;
    // The step grows by one each time, so a probe from bucket 5 goes on to 6, 8 and 11. With a
    // power-of-two count this visits every bucket before repeating.
    size_t bucket = HomeBucket(instanceID);
    // An empty bucket always exists (entries stay below half), so the probe ends.
    for (size_t step = 1; m_Buckets[bucket].key != kEmptyKey; ++step)
    {
        if (m_Buckets[bucket].key == instanceID)
            return bucket;
        bucket = (bucket + step) & mask;
    }
    return m_BucketCount;
}

bool UnusedAssetsObjectMapping::Find(int32_t instanceID, uint32_t& index) const
{
    // The marker keys must not reach the probe: -2 would match a deleted bucket and return its old
    // index.
    if (instanceID == kEmptyKey || instanceID == kDeletedKey)
        return false;
    const size_t bucket = BucketOf(instanceID);
    if (bucket == m_BucketCount)
        return false;
    index = m_Buckets[bucket].index;
    return true;
}

void UnusedAssetsObjectMapping::Insert(int32_t instanceID, uint32_t index)
{
    if (instanceID == kEmptyKey || instanceID == kDeletedKey)
        return;
    const size_t existing = BucketOf(instanceID);
    if (existing != m_BucketCount)
    {
        m_Buckets[existing].index = index;
        return;
    }
    // Deleted buckets count as used so that a probe always meets an empty one.
    if ((m_Entries + m_Deleted + 1) * 2 >= m_BucketCount)
        Rehash(BucketCountFor(m_Entries + 1));

    // Taken after the possible rehash, which may change the count. With 32 buckets, 10 entries and
    // 5 deleted ones, the rehash keeps 32 and just clears the deleted ones.
    const size_t mask = m_BucketCount - 1;
    size_t bucket = HomeBucket(instanceID);
    for (size_t step = 1; m_Buckets[bucket].key != kEmptyKey && m_Buckets[bucket].key != kDeletedKey; ++step)
        bucket = (bucket + step) & mask;
    if (m_Buckets[bucket].key == kDeletedKey)
        --m_Deleted;
    m_Buckets[bucket] = Bucket{instanceID, index};
    ++m_Entries;
}

bool UnusedAssetsObjectMapping::Erase(int32_t instanceID)
{
    if (instanceID == kEmptyKey || instanceID == kDeletedKey)
        return false;
    const size_t bucket = BucketOf(instanceID);
    if (bucket == m_BucketCount)
        return false;
    // Marking the bucket empty instead would cut short the probes of other IDs that passed over
    // it.
    m_Buckets[bucket].key = kDeletedKey;
    --m_Entries;
    ++m_Deleted;
    // A table of 64 buckets shrinks to 32 when it falls to 12 entries, since 12 * 5 is below 64.
    if (m_BucketCount > kMinBucketCount && m_Entries * 5 < m_BucketCount)
        Rehash(BucketCountFor(m_Entries));
    return true;
}

void UnusedAssetsObjectMapping::Rehash(size_t bucketCount)
{
    Bucket* old = m_Buckets;
    const size_t oldCount = m_BucketCount;
    m_Buckets = static_cast<Bucket*>(KYVEX_MALLOC(m_Label, bucketCount * sizeof(Bucket)));
    m_BucketCount = bucketCount;
    for (size_t i = 0; i < bucketCount; ++i)
        m_Buckets[i] = Bucket{kEmptyKey, 0};
    // The counts restart at zero because Insert counts each entry again.
    m_Entries = 0;
    m_Deleted = 0;
    for (size_t i = 0; i < oldCount; ++i)
    {
        if (old[i].key != kEmptyKey && old[i].key != kDeletedKey)
            Insert(old[i].key, old[i].index);
    }
    if (old)
        KYVEX_FREE(m_Label, old);
}
