#pragma once
// The batch deleter: objects are released on the main thread (they leave
// the instance-ID map and stop being usable at once) and a background thread,
// "BatchDeleteObjects", runs their destructors and frees their memory, so
// large unloads do not stall the frame.
//
// The two threads share a 1 MB cross-thread stream. A batch is a 32-bit
// object count, then, from the next 8-byte boundary, that many object
// pointers (null allowed); at most 256 objects per batch. A count of 0 ends
// the thread.
//
// Threading: every function here is for the main thread.
// Lifetime: the thread starts on InitializeBatchDelete or on the first
// batch queued and runs until ShutdownBatchDelete, which the player
// calls at exit. Objects released stay allocated until the thread reaches
// their batch; ShutdownBatchDelete returns once all of them are freed.
#include <cstddef>
#include <cstdint>
#include <vector>

class Object;

// Starts the deleting thread unless it runs already.
void InitializeBatchDelete();
// Ends the thread after it has freed everything queued; nothing when it
// never started. A later BatchDeleteObjects starts a new one.
void ShutdownBatchDelete();
// Releases the objects of these instance IDs and queues them for freeing;
// IDs whose object is not in memory are skipped (nothing is loaded).
void BatchDeleteObjects(const int32_t* instanceIDs, size_t count);
// Queues objects the caller has released already (Object::ReleaseBeforeDelete)
// for freeing; the deleting thread owns them from here on. Null entries are
// allowed. The list is left as it was.
void DeleteReleasedObjects(std::vector<Object*>& releasedObjects);

constexpr uint32_t kBatchDeleteStreamBytes = 0x100000;
constexpr uint32_t kBatchDeleteMaxBatch = 256;  // objects per batch
