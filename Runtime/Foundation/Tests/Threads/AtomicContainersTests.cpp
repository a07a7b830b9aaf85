/*
 * Checks the lock-free stack and queue, first step by step on one thread and then under
 * contention. Both link nodes supplied by the caller, so the tests must keep those nodes alive
 * while they are linked. The stack pairs its top with a tag that changes as it is used; the queue
 * keeps one dummy node, and destroying it frees that node, so the queue tests end by putting a
 * heap node back in that role.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/AtomicContainers.h"

namespace
{
// Turns a number into a pointer-sized payload. The result is only compared or converted back,
// never dereferenced.
void* Payload(uintptr_t value)
{
  return reinterpret_cast<void*>(value);
}
} // namespace

TEST(AtomicStack, LifoOrderAndEmptyCases)
{
  AtomicStack* stack = CreateAtomicStack();
  EXPECT_TRUE(stack->IsEmpty());
  EXPECT_EQ(stack->Pop(), nullptr);
  const uint64_t tag = stack->GetTag();
  EXPECT_EQ(stack->PopAll(), nullptr);
  EXPECT_EQ(stack->GetTag(), tag + 1) << "PopAll advances the tag even when empty";

  AtomicNode a{}, b{}, c{};
  stack->Push(&a);
  stack->Push(&b);
  stack->Push(&c);
  EXPECT_EQ(stack->Pop(), &c);
  // The whole chain is detached at once and stays linked through next, newest first: b, then a.
  AtomicNode* all = stack->PopAll();
  EXPECT_EQ(all, &b);
  EXPECT_EQ(all->next, &a);
  EXPECT_TRUE(stack->IsEmpty());
  DestroyAtomicStack(stack);
}

TEST(AtomicStack, PopAndPushBackChangesTheTag)
{
  // A thread that read {top, tag} before this pop and push-back would
  // compare against the old tag: its compare-and-swap fails and retries.
  AtomicStack* stack = CreateAtomicStack();
  AtomicNode a{}, b{};
  stack->Push(&a);
  stack->Push(&b);
  const uint64_t tag = stack->GetTag();
  AtomicNode* top = stack->Pop();
  stack->Push(top);
  EXPECT_EQ(stack->Pop(), &b);
  // Pop, Push and Pop since the tag was read add three, although the same node was back on top in
  // between.
  EXPECT_EQ(stack->GetTag(), tag + 3);
  DestroyAtomicStack(stack);
}

TEST(AtomicStack, PushAllChain)
{
  AtomicStack* stack = CreateAtomicStack();
  AtomicNode a{}, b{}, c{};
  stack->Push(&c);
  // The caller links the chain itself and passes its first and last nodes. The chain keeps its
  // order and lands on top of c.
  a.next = &b;
  stack->PushAll(&a, &b);
  EXPECT_EQ(stack->Pop(), &a);
  EXPECT_EQ(stack->Pop(), &b);
  EXPECT_EQ(stack->Pop(), &c);
  DestroyAtomicStack(stack);
}

// Each thread holds at most one node and pushes it back before going on, so after the joins all
// 256 must be there. A lost node would lower the final count.
TEST(AtomicStack, ConcurrentPushPopKeepsEveryNode)
{
  AtomicStack* stack = CreateAtomicStack();
  constexpr int kNodes = 256;
  std::vector<AtomicNode> nodes(kNodes);
  for (AtomicNode& node : nodes)
    stack->Push(&node);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([stack] {
      for (int i = 0; i < 20000; ++i)
        if (AtomicNode* node = stack->Pop())
          stack->Push(node);
    });
  for (std::thread& thread : threads)
    thread.join();
  int count = 0;
  while (stack->Pop() != nullptr)
    ++count;
  EXPECT_EQ(count, kNodes);
  DestroyAtomicStack(stack);
}

TEST(AtomicQueue, DequeueReturnsTheFormerDummyWithThePayload)
{
  AtomicQueue* queue = CreateAtomicQueue();
  EXPECT_EQ(queue->Dequeue(), nullptr);
  AtomicNode* firstDummy = queue->GetTailNode();
  AtomicNode a{}, b{};
  a.data[0] = Payload(1);
  a.data[2] = Payload(3);
  b.data[0] = Payload(10);
  queue->Enqueue(&a);
  queue->Enqueue(&b);

  // Dequeue moves the payload of a into the old dummy and returns that one, while a becomes the
  // new dummy. The node received is thus not the node that was enqueued with that payload.
  AtomicNode* first = queue->Dequeue();
  EXPECT_EQ(first, firstDummy);
  EXPECT_EQ(first->data[0], Payload(1));
  EXPECT_EQ(first->data[2], Payload(3));
  AtomicNode* second = queue->Dequeue();
  EXPECT_EQ(second, &a);
  EXPECT_EQ(second->data[0], Payload(10));
  EXPECT_EQ(queue->Dequeue(), nullptr);
  EXPECT_EQ(queue->GetTailNode(), &b) << "the last enqueued node stays as the dummy";

  // Hand the dummy back so that destroying the queue frees our own node.
  AtomicNode* dummy = first;
  // a and b are locals that the queue must not free. Enqueuing the original dummy and dequeuing
  // once pushes b out and leaves the heap node behind.
  queue->Enqueue(dummy);
  EXPECT_EQ(queue->Dequeue(), &b);
  DestroyAtomicQueue(queue);
}

TEST(AtomicQueue, ConcurrentProducersAndConsumers)
{
  AtomicQueue* queue = CreateAtomicQueue();
  AtomicNode* firstDummy = queue->GetTailNode(); // leaves through the first dequeue
  constexpr int kPerProducer = 5000;
  std::vector<AtomicNode> nodes(2 * kPerProducer);
  std::atomic<uint64_t> sum{0};
  std::atomic<int> received{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < 2; ++p)
    threads.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i)
      {
        AtomicNode& node = nodes[p * kPerProducer + i];
        // Payloads run from 1 to 10000 without repeats: producer 1 starts at 5001. The sum must
        // then be 50005000, which a lost item or a wrong payload would normally upset.
        node.data[0] = Payload(p * kPerProducer + i + 1);
        queue->Enqueue(&node);
      }
    });
  for (int c = 0; c < 2; ++c)
    threads.emplace_back([&] {
      while (received.load() < 2 * kPerProducer)
      {
        if (AtomicNode* node = queue->Dequeue())
        {
          sum += reinterpret_cast<uintptr_t>(node->data[0]);
          ++received;
        }
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  const uint64_t n = 2 * kPerProducer;
  EXPECT_EQ(sum.load(), n * (n + 1) / 2);
  FreeMemory(firstDummy, kMemThread);
  // The queue's dummy is now one of our nodes: give it a heap node to free.
  AtomicNode* heapNode = static_cast<AtomicNode*>(AllocateMemory(sizeof(AtomicNode), 16, kMemThread, 0, "", 0));
  queue->Enqueue(heapNode);
  // Draining to empty makes the last enqueued node, the heap one, the dummy, so no element of the
  // vector is left for the queue to free.
  while (queue->Dequeue() != nullptr)
  {
  }
  DestroyAtomicQueue(queue);
}
