#pragma once
// A batch of objects deleted together: objects are appended (a stored object
// is first made unpersistent, so its file records that it was destroyed);
// a full batch is flushed and a new one of the largest size opened. Flushing
// releases every object on the calling thread (destroy event, instance-ID
// map, clean-up) and hands the released objects to the batch deleter, which
// frees them; without one they are freed at once.
//
// Threading: main thread only. The deleter installed with SetBatchDeleter
// owns the objects it is handed.

#include <vector>

class Object;

typedef void (*BatchDeleter)(std::vector<Object*>& releasedObjects);
void SetBatchDeleter(BatchDeleter deleter);

class DeletionBatch
{
public:
    enum { kMaxBatchSize = 256 };

    // Room for `expectedCount` objects, at most kMaxBatchSize.
    explicit DeletionBatch(int expectedCount);
    ~DeletionBatch();  // flushes what is left

    void Add(Object& object);
    void Flush();

private:
    std::vector<Object*> m_Objects;
    int m_Capacity;
};
