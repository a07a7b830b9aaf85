// The loading thread's integration queue against Boost's lock-free
// single-producer single-consumer queue: a batch of instance IDs (a scene's
// worth) pushed and then popped, each queue made fresh for the batch, and
// the same traffic streamed between a writer and a reader thread.
#include <benchmark/benchmark.h>

#include <boost/lockfree/spsc_queue.hpp>

#include <thread>

#include "Runtime/Loading/InstanceIDQueue.h"

namespace
{
// Sends the integers 0 to 16383 through each queue and sums what comes out, which gives the pops a
// result that must be kept. The batch benchmarks fill and then drain on one thread, while the
// two-thread ones share Stream, where a new thread pushes and the calling thread pops. Queue
// construction, and in Stream the thread's start and join, are part of the measured time.
const int kBatch = 16384;

void BM_InstanceIDQueueBatch(benchmark::State& state)
{
    for (auto _ : state)
    {
        InstanceIDQueue queue;
        for (SInt32 i = 0; i < kBatch; ++i)
            queue.Push(i);
        SInt32 id = 0, sum = 0;
        while (queue.Pop(id))
            sum += id;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_InstanceIDQueueBatch);

void BM_BoostSpscQueueBatch(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Has room for the whole batch, so no push is refused although nothing is popped until all
        // are in.
        boost::lockfree::spsc_queue<SInt32> queue(kBatch);
        for (SInt32 i = 0; i < kBatch; ++i)
            queue.push(i);
        SInt32 id = 0, sum = 0;
        while (queue.pop(id))
            sum += id;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BoostSpscQueueBatch);

template<class Queue, class Push, class Pop>
void Stream(Queue& queue, Push push, Pop pop)
{
    std::thread writer([&] {
        for (SInt32 i = 0; i < kBatch; ++i)
            while (!push(queue, i))
                ;
    });
    SInt32 id = 0, sum = 0;
    // Counts arrivals instead of stopping at a failed pop, since an empty queue may only mean that
    // the writer is behind.
    for (int received = 0; received < kBatch;)
    {
        if (pop(queue, id))
        {
            sum += id;
            ++received;
        }
    }
    writer.join();
    benchmark::DoNotOptimize(sum);
}

void BM_InstanceIDQueueTwoThreads(benchmark::State& state)
{
    for (auto _ : state)
    {
        InstanceIDQueue queue;
        Stream(queue, [](InstanceIDQueue& q, SInt32 i) { return q.Push(i); },
               [](InstanceIDQueue& q, SInt32& id) { return q.Pop(id); });
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
// Wall time is used because the default CPU time covers the calling thread and would leave out the
// writer.
BENCHMARK(BM_InstanceIDQueueTwoThreads)->UseRealTime();

void BM_BoostSpscQueueTwoThreads(benchmark::State& state)
{
    for (auto _ : state)
    {
        boost::lockfree::spsc_queue<SInt32> queue(kBatch);
        Stream(queue, [](boost::lockfree::spsc_queue<SInt32>& q, SInt32 i) { return q.push(i); },
               [](boost::lockfree::spsc_queue<SInt32>& q, SInt32& id) { return q.pop(id); });
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BoostSpscQueueTwoThreads)->UseRealTime();
}
