#include "Runtime/Foundation/Threads/AtomicContainers.h"

#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
typedef unsigned __int128 Pair128;

AtomicTaggedPointer LoadPair(const AtomicTaggedPointer* pair)
{
  // The halves are read one by one; a torn read only makes the following
  // 128-bit compare-and-swap fail and retry.
  AtomicTaggedPointer value;
  value.tag = __atomic_load_n(&pair->tag, __ATOMIC_ACQUIRE);
  value.pointer = __atomic_load_n(&pair->pointer, __ATOMIC_ACQUIRE);
  return value;
}

bool CompareAndSwapPair(AtomicTaggedPointer* pair, AtomicTaggedPointer expected, AtomicTaggedPointer desired)
{
  Pair128 expectedBits, desiredBits;
  __builtin_memcpy(&expectedBits, &expected, sizeof(Pair128));
  __builtin_memcpy(&desiredBits, &desired, sizeof(Pair128));
  return __sync_bool_compare_and_swap(reinterpret_cast<Pair128*>(pair), expectedBits, desiredBits);
}

template <class T>
T* AllocateInThreadLabel()
{
  return static_cast<T*>(AllocateMemory(sizeof(T), 16, kMemThread, 0, __FILE__, __LINE__));
}
} // namespace

AtomicStack::AtomicStack()
{
  m_Top.pointer = nullptr;
  m_Top.tag = 0;
}

void AtomicStack::Push(AtomicNode* node)
{
  PushAll(node, node);
}

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
  AtomicTaggedPointer old;
  do
  {
    old = LoadPair(&m_Top);
    // Release: a popper or dequeuer holding a stale node may follow this link
    // and read the node behind it before its compare-and-swap fails; the
    // link must carry that node's initialisation with it.
    __atomic_store_n(&last->next, old.pointer, __ATOMIC_RELEASE);
  } while (!CompareAndSwapPair(&m_Top, old, AtomicTaggedPointer{first, old.tag + 1}));
}

AtomicNode* AtomicStack::Pop()
{
  AtomicTaggedPointer old;
  do
  {
    old = LoadPair(&m_Top);
    if (old.pointer == nullptr)
      return nullptr;
    // Nodes are never freed while in use, so reading a stale top is safe;
    // the tag makes the swap fail if it was popped in between.
  } while (!CompareAndSwapPair(&m_Top, old, AtomicTaggedPointer{old.pointer->Next(), old.tag + 1}));
  return old.pointer;
}

AtomicNode* AtomicStack::PopAll()
{
  AtomicTaggedPointer old;
  do
  {
    old = LoadPair(&m_Top);
  } while (!CompareAndSwapPair(&m_Top, old, AtomicTaggedPointer{nullptr, old.tag + 1}));
  return old.pointer;
}

bool AtomicStack::IsEmpty() const
{
  return __atomic_load_n(&m_Top.pointer, __ATOMIC_ACQUIRE) == nullptr;
}

uint64_t AtomicStack::GetTag() const
{
  return __atomic_load_n(&m_Top.tag, __ATOMIC_ACQUIRE);
}

AtomicStack* CreateAtomicStack()
{
  return new (AllocateInThreadLabel<AtomicStack>()) AtomicStack();
}

void DestroyAtomicStack(AtomicStack* stack)
{
  if (stack == nullptr)
    return;
  stack->~AtomicStack();
  FreeMemory(stack, kMemThread);
}

AtomicQueue::AtomicQueue(AtomicNode* dummy)
{
  dummy->next = nullptr;
  m_Head.pointer = dummy;
  m_Head.tag = 0;
  m_Tail = dummy;
}

void AtomicQueue::Enqueue(AtomicNode* node)
{
  EnqueueAll(node, node);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
  __atomic_store_n(&last->next, nullptr, __ATOMIC_RELAXED);
  AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_SEQ_CST);
  __atomic_store_n(&previous->next, first, __ATOMIC_RELEASE);
}

AtomicNode* AtomicQueue::Dequeue()
{
  for (;;)
  {
    AtomicTaggedPointer head = LoadPair(&m_Head);
    AtomicNode* next = head.pointer->Next();
    if (next == nullptr)
      return nullptr;
    void* payload[3];
    for (int i = 0; i < 3; ++i)
      payload[i] = __atomic_load_n(&next->data[i], __ATOMIC_RELAXED);
    if (CompareAndSwapPair(&m_Head, head, AtomicTaggedPointer{next, head.tag + 1}))
    {
      // The old dummy leaves carrying the payload; `next` is the new dummy.
      // Atomic stores: a dequeuer holding a stale head may still read them.
      for (int i = 0; i < 3; ++i)
        __atomic_store_n(&head.pointer->data[i], payload[i], __ATOMIC_RELAXED);
      return head.pointer;
    }
  }
}

void* AtomicQueue::PeekFirstPayload() const
{
  AtomicNode* next = LoadPair(&m_Head).pointer->Next();
  return next != nullptr ? __atomic_load_n(&next->data[0], __ATOMIC_RELAXED) : nullptr;
}

AtomicQueue* CreateAtomicQueue()
{
  AtomicNode* dummy = new (AllocateInThreadLabel<AtomicNode>()) AtomicNode();
  return new (AllocateInThreadLabel<AtomicQueue>()) AtomicQueue(dummy);
}

void DestroyAtomicQueue(AtomicQueue* queue)
{
  if (queue == nullptr)
    return;
  FreeMemory(queue->GetTailNode(), kMemThread);
  queue->~AtomicQueue();
  FreeMemory(queue, kMemThread);
}
