#pragma once
// UnusedAssetsObjectMapping: instance ID -> candidate index for the objects
// the unused-asset collection has not reached yet. Marking looks every
// reference up here, so it is a flat open-addressing table: a power-of-two
// bucket array (at least 32 buckets), Robert Jenkins' 32-bit integer hash of
// the ID masked to the bucket count, quadratic (triangular) probing. Key -1
// marks an empty bucket and -2 a deleted one; neither is ever a valid
// instance ID. The table grows to keep its entries below half the buckets
// and shrinks when they fall below a fifth.
//
// Threading: none; it lives on the stack of one collection.
// Ownership: owns its bucket array (allocated under the given label).
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryLabels.h"

class UnusedAssetsObjectMapping
{
public:
    static constexpr size_t kMinBucketCount = 32;
    static constexpr int32_t kEmptyKey = -1;
    static constexpr int32_t kDeletedKey = -2;

    explicit UnusedAssetsObjectMapping(MemLabelIdentifier label = kMemTempAlloc);
    ~UnusedAssetsObjectMapping();
    UnusedAssetsObjectMapping(const UnusedAssetsObjectMapping&) = delete;
    UnusedAssetsObjectMapping& operator=(const UnusedAssetsObjectMapping&) = delete;

    // The smallest power of two, from 32, that keeps `entries` below half the buckets.
    static size_t BucketCountFor(size_t entries);
    // The bucket where the probe for an ID starts.
    size_t HomeBucket(int32_t instanceID) const;

    // Makes room for `entries` without further growth.
    void Reserve(size_t entries);
    // Adds or replaces the entry of an ID; the two marker keys are refused.
    void Insert(int32_t instanceID, uint32_t index);
    bool Find(int32_t instanceID, uint32_t& index) const;
    // True when the ID had an entry.
    bool Erase(int32_t instanceID);

    size_t Size() const { return m_Entries; }
    size_t BucketCount() const { return m_BucketCount; }
    // The bucket holding an ID's entry, or BucketCount() when absent.
    size_t BucketOf(int32_t instanceID) const;

private:
    struct Bucket
    {
        int32_t key;     // instance ID, kEmptyKey or kDeletedKey
        uint32_t index;  // candidate index
    };

    void Rehash(size_t bucketCount);

    MemLabelIdentifier m_Label;
    Bucket* m_Buckets = nullptr;
    size_t m_BucketCount = 0;  // power of two
    size_t m_Entries = 0;
    size_t m_Deleted = 0;      // buckets holding kDeletedKey
};
