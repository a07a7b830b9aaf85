#pragma once
// Lock-free building blocks of the job scheduler: a tagged stack and a queue
// of AtomicNode. Both change their {pointer, tag} pair with a true 128-bit
// compare-and-swap; the tag grows with every change so a node popped and
// pushed back in between makes a stale compare-and-swap fail (ABA).
//
// Threading: any number of threads may push/pop and enqueue/dequeue at once.
// Ownership: the containers never free the nodes given to them; nodes must
// stay readable while another thread may still read their `next`.
#include <cstdint>

struct alignas(16) AtomicNode
{
  AtomicNode* next;
  void* data[3]; // payload words

  AtomicNode* Next() const { return __atomic_load_n(&next, __ATOMIC_ACQUIRE); }
};

// {pointer, tag}, changed only as one 128-bit value.
struct alignas(16) AtomicTaggedPointer
{
  AtomicNode* pointer;
  uint64_t tag;
};

class alignas(16) AtomicStack
{
public:
  AtomicStack();

  void Push(AtomicNode* node);
  // Pushes a chain already linked from first through next to last.
  void PushAll(AtomicNode* first, AtomicNode* last);
  AtomicNode* Pop();
  // The whole chain (last pushed first), or null; always advances the tag.
  AtomicNode* PopAll();
  bool IsEmpty() const;
  uint64_t GetTag() const; // for tests

private:
  AtomicTaggedPointer m_Top;
};

AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);

// Always holds one dummy node; a dequeue returns the former dummy carrying
// the dequeued payload, and the enqueued node stays as the new dummy.
class alignas(16) AtomicQueue
{
public:
  explicit AtomicQueue(AtomicNode* dummy);

  void Enqueue(AtomicNode* node);
  void EnqueueAll(AtomicNode* first, AtomicNode* last);
  AtomicNode* Dequeue();
  // The first payload word of the entry a dequeue would return now, or null
  // when empty. Only a hint: another thread may dequeue it meanwhile (nodes
  // must stay readable, as for Dequeue).
  void* PeekFirstPayload() const;
  AtomicNode* GetTailNode() const { return m_Tail; }

private:
  AtomicTaggedPointer m_Head;
  AtomicNode* volatile m_Tail;
};

AtomicQueue* CreateAtomicQueue();
void DestroyAtomicQueue(AtomicQueue* queue);
