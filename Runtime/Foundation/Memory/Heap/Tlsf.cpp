/*
 * Serves allocations from one caller-supplied region: free blocks hang in lists by size range, and
 * two levels of bitmaps find a non-empty list without walking any. Control sits at the front of
 * the region and the pool of physically adjacent blocks follows it. An allocation locates a free
 * block, trims it and marks it used; a release marks it free, merges it with free neighbours and
 * lists the result. Between calls no two free blocks are adjacent. Nothing here locks, so callers
 * must serialize calls on one Control.
 */
#include "Runtime/Foundation/Memory/Heap/Tlsf.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"

namespace tlsf
{
namespace
{
constexpr int kAlignSizeLog2 = 3;
constexpr size_t kAlignSize = size_t(1) << kAlignSizeLog2;
constexpr int kSecondLevelLog2 = 5;
constexpr int kSecondLevelCount = 1 << kSecondLevelLog2;
constexpr int kFirstLevelMax = 32;
constexpr int kFirstLevelShift = kSecondLevelLog2 + kAlignSizeLog2;
constexpr int kFirstLevelCount = kFirstLevelMax - kFirstLevelShift + 1; // 25
constexpr size_t kSmallBlockSize = size_t(1) << kFirstLevelShift;       // 256
constexpr size_t kBlockSizeMax = size_t(1) << kFirstLevelMax;

// Sizes are kept in steps of 8, which leaves the low bits of a size word spare for these flags.
constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;

// A block header. prevPhysical is valid only when the previous block is
// free (it lives in that block's last word); next/prevFree only while free.
struct Block
{
  Block* prevPhysical;
  size_t size; // usable bytes, with kFreeBit and kPrevFreeBit
  Block* nextFree;
  Block* prevFree;
};

constexpr size_t kBlockStartOffset = offsetof(Block, size) + sizeof(size_t); // 16
} // namespace

struct Control
{
  Block nullBlock; // empty list sentinel
  uint32_t firstLevelBitmap;
  uint32_t secondLevelBitmap[kFirstLevelCount];
  // An empty list holds the address of nullBlock, not null, and its second-level bit is clear; a
  // first-level bit is set exactly while that level's second-level word is non-zero.
  Block* blocks[kFirstLevelCount][kSecondLevelCount];
};
// The pool is placed kControlSize bytes after the control, so a constant smaller than the
// structure would let the two overlap.
static_assert(sizeof(Control) == kControlSize, "control structure size");
static_assert(kBlockStartOffset == 16 && kBlockOverhead == sizeof(size_t), "block layout");

namespace
{
int FindFirstSet(uint32_t word)
{
  return word ? __builtin_ctz(word) : -1;
}

int FindLastSet(size_t size)
{
  return size ? 63 - __builtin_clzll(static_cast<unsigned long long>(size)) : -1;
}

size_t BlockSizeOf(const Block* block)
{
  return block->size & ~(kFreeBit | kPrevFreeBit);
}
void SetBlockSize(Block* block, size_t size)
{
  block->size = size | (block->size & (kFreeBit | kPrevFreeBit));
}
bool IsLast(const Block* block)
{
  return BlockSizeOf(block) == 0;
}
bool IsFree(const Block* block)
{
  return block->size & kFreeBit;
}
void SetFree(Block* block)
{
  block->size |= kFreeBit;
}
void SetUsed(Block* block)
{
  block->size &= ~kFreeBit;
}
bool IsPrevFree(const Block* block)
{
  return block->size & kPrevFreeBit;
}
void SetPrevFree(Block* block)
{
  block->size |= kPrevFreeBit;
}
void SetPrevUsed(Block* block)
{
  block->size &= ~kPrevFreeBit;
}

Block* FromPointer(const void* pointer)
{
  return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(pointer)) - kBlockStartOffset);
}
void* ToPointer(const Block* block)
{
  return const_cast<char*>(reinterpret_cast<const char*>(block)) + kBlockStartOffset;
}
Block* OffsetToBlock(const void* pointer, ptrdiff_t offset)
{
  return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(pointer)) + offset);
}
Block* NextPhysical(const Block* block)
{
  // A block's last usable word is the next header's prevPhysical, hence the step back by 8: with a
  // user pointer at 0x1000 and 64 usable bytes, the next header starts at 0x1038 and its user
  // pointer is 0x1048. The end sentinel has size 0 and must not be passed here.
  return OffsetToBlock(ToPointer(block), static_cast<ptrdiff_t>(BlockSizeOf(block) - kBlockOverhead));
}
Block* LinkNext(Block* block)
{
  Block* next = NextPhysical(block);
  next->prevPhysical = block;
  return next;
}
void MarkAsFree(Block* block)
{
  // This writes into the last usable word of the block, so the user's data there must no longer be
  // needed.
  Block* next = LinkNext(block);
  SetPrevFree(next);
  SetFree(block);
}
void MarkAsUsed(Block* block)
{
  Block* next = NextPhysical(block);
  SetPrevUsed(next);
  SetUsed(block);
}

size_t AlignUp(size_t value, size_t alignment)
{
  return (value + (alignment - 1)) & ~(alignment - 1);
}
size_t AlignDown(size_t value, size_t alignment)
{
  return value - (value & (alignment - 1));
}
char* AlignPointer(const void* pointer, size_t alignment)
{
  uintptr_t aligned = (reinterpret_cast<uintptr_t>(pointer) + (alignment - 1)) & ~(uintptr_t(alignment) - 1);
  return reinterpret_cast<char*>(aligned);
}

// A request rounded to the granularity and raised to the minimum; 0 when
// it cannot be served at all.
size_t AdjustRequestSize(size_t size, size_t alignment)
{
  // LocateFree answers null for a 0, so Memalign needs no test of its own for it.
  if (size == 0)
    return 0;
  size_t aligned = AlignUp(size, alignment);
  if (aligned >= kBlockSizeMax)
    return 0;
  return aligned > kBlockSizeMin ? aligned : kBlockSizeMin;
}

void MappingInsert(size_t size, int* firstLevel, int* secondLevel)
{
  // Below 256 the lists are linear and 8 bytes apart: 200 goes to level 0, list 25.
  if (size < kSmallBlockSize)
  {
    *firstLevel = 0;
    *secondLevel = static_cast<int>(size) / static_cast<int>(kSmallBlockSize / kSecondLevelCount);
    return;
  }
  // The top bit picks the level and the five bits below it the list. For 1000 the top bit is 9:
  // 1000 >> 4 is 62, which without its leading bit is list 30, and the level is 9 - 7 = 2. That
  // list holds sizes 992 to 1007.
  int fl = FindLastSet(size);
  *secondLevel = static_cast<int>(size >> (fl - kSecondLevelLog2)) ^ (1 << kSecondLevelLog2);
  *firstLevel = fl - (kFirstLevelShift - 1);
}

// Rounds up to the next list so that any block found there is large enough.
void MappingSearch(size_t size, int* firstLevel, int* secondLevel)
{
  // A search for 1000 becomes 1015 and starts at list 31 (1008 and up), since list 30 may hold a
  // block of only 992. A linear list holds a single size and needs no rounding.
  if (size >= kSmallBlockSize)
    size += (size_t(1) << (FindLastSet(size) - kSecondLevelLog2)) - 1;
  MappingInsert(size, firstLevel, secondLevel);
}

Block* SearchSuitableBlock(Control* control, int* firstLevel, int* secondLevel)
{
  int fl = *firstLevel;
  uint32_t secondMap = control->secondLevelBitmap[fl] & (~0u << *secondLevel);
  if (secondMap == 0)
  {
    uint32_t firstMap = fl + 1 < 32 ? control->firstLevelBitmap & (~0u << (fl + 1)) : 0;
    if (firstMap == 0)
      return nullptr;
    // Any block of a higher level is large enough, so the lowest set bits give the nearest range.
    // Both indices are written back because LocateFree must unlink the block from the list it was
    // found in.
    fl = FindFirstSet(firstMap);
    *firstLevel = fl;
    secondMap = control->secondLevelBitmap[fl];
  }
  int sl = FindFirstSet(secondMap);
  *secondLevel = sl;
  return control->blocks[fl][sl];
}

void RemoveFreeBlock(Control* control, Block* block, int fl, int sl)
{
  Block* previous = block->prevFree;
  Block* next = block->nextFree;
  // Either neighbour may be nullBlock, which takes these writes as scratch, so the ends of a list
  // need no test.
  next->prevFree = previous;
  previous->nextFree = next;
  if (control->blocks[fl][sl] == block)
  {
    control->blocks[fl][sl] = next;
    if (next == &control->nullBlock)
    {
      // The bits go with the last block, or a search would be led to a list holding only the
      // sentinel.
      control->secondLevelBitmap[fl] &= ~(1u << sl);
      if (control->secondLevelBitmap[fl] == 0)
        control->firstLevelBitmap &= ~(1u << fl);
    }
  }
}

void InsertFreeBlock(Control* control, Block* block, int fl, int sl)
{
  Block* current = control->blocks[fl][sl];
  block->nextFree = current;
  block->prevFree = &control->nullBlock;
  current->prevFree = block;
  control->blocks[fl][sl] = block;
  control->firstLevelBitmap |= 1u << fl;
  control->secondLevelBitmap[fl] |= 1u << sl;
}

void RemoveBlock(Control* control, Block* block)
{
  int fl, sl;
  // The list is derived from the current size, so a block has to be removed before its size
  // changes; both merges do this ahead of Absorb.
  MappingInsert(BlockSizeOf(block), &fl, &sl);
  RemoveFreeBlock(control, block, fl, sl);
}

void InsertBlock(Control* control, Block* block)
{
  int fl, sl;
  MappingInsert(BlockSizeOf(block), &fl, &sl);
  InsertFreeBlock(control, block, fl, sl);
}

bool CanSplit(const Block* block, size_t size)
{
  // The remainder takes 32 bytes: its size word, two list links and the word that is the next
  // header's prevPhysical. A block of 200 asked for 64 passes (200 >= 96) and leaves 200 - 72 =
  // 128.
  return BlockSizeOf(block) >= sizeof(Block) + size;
}

// Cuts `size` usable bytes off the front; answers the free remainder.
Block* Split(Block* block, size_t size)
{
  Block* remaining = OffsetToBlock(ToPointer(block), static_cast<ptrdiff_t>(size - kBlockOverhead));
  size_t remainingSize = BlockSizeOf(block) - (size + kBlockOverhead);
  // A plain store, since this memory may hold old user data. MarkAsFree adds the free bit; the
  // remainder's previous-free bit is left to the caller, who knows the state of the front part.
  remaining->size = remainingSize;
  SetBlockSize(block, size);
  MarkAsFree(remaining);
  return remaining;
}

Block* Absorb(Block* previous, Block* block)
{
  // Adding a multiple of 8 leaves the flags of the first block alone. The absorbed size word
  // becomes usable as well: 64 and 128 merge to 200.
  previous->size += BlockSizeOf(block) + kBlockOverhead;
  LinkNext(previous);
  return previous;
}

Block* MergePrevious(Control* control, Block* block)
{
  if (IsPrevFree(block))
  {
    Block* previous = block->prevPhysical;
    RemoveBlock(control, previous);
    block = Absorb(previous, block);
  }
  return block;
}

Block* MergeNext(Control* control, Block* block)
{
  Block* next = NextPhysical(block);
  if (IsFree(next))
  {
    RemoveBlock(control, next);
    block = Absorb(block, next);
  }
  return block;
}

void TrimFree(Control* control, Block* block, size_t size)
{
  if (!CanSplit(block, size))
    return;
  // The block came from a free list, so what follows it is in use and the remainder needs no
  // merge.
  Block* remaining = Split(block, size);
  LinkNext(block);
  SetPrevFree(remaining);
  InsertBlock(control, remaining);
}

void TrimUsed(Control* control, Block* block, size_t size)
{
  if (!CanSplit(block, size))
    return;
  Block* remaining = Split(block, size);
  SetPrevUsed(remaining);
  // The block after a used one may be free, and two free neighbours must not remain.
  remaining = MergeNext(control, remaining);
  InsertBlock(control, remaining);
}

// Gives the leading `size` bytes back as a free block; answers the rest.
Block* TrimFreeLeading(Control* control, Block* block, size_t size)
{
  Block* remaining = block;
  if (CanSplit(block, size))
  {
    // The front keeps size - 8 usable bytes, which puts the remainder's user pointer exactly size
    // bytes past the old one, at the aligned address Memalign chose.
    remaining = Split(block, size - kBlockOverhead);
    SetPrevFree(remaining);
    LinkNext(block);
    InsertBlock(control, block);
  }
  return remaining;
}

Block* LocateFree(Control* control, size_t size)
{
  if (size == 0)
    return nullptr;
  int fl = 0, sl = 0;
  MappingSearch(size, &fl, &sl);
  // Rounding up can carry a size just under 4 GB to level 25, one past the arrays.
  if (fl >= kFirstLevelCount)
    return nullptr;
  Block* block = SearchSuitableBlock(control, &fl, &sl);
  if (block == nullptr || block == &control->nullBlock)
    return nullptr;
  // The block leaves its list but keeps its free bit until PrepareUsed.
  RemoveFreeBlock(control, block, fl, sl);
  return block;
}

void* PrepareUsed(Control* control, Block* block, size_t size)
{
  if (block == nullptr)
    return nullptr;
  // Trimming comes first because MarkAsUsed clears the previous-free bit of whatever follows,
  // which must by then be the remainder. Otherwise the remainder would keep that bit, and
  // releasing it later would merge it into a live block.
  TrimFree(control, block, size);
  MarkAsUsed(block);
  return ToPointer(block);
}

void Construct(Control* control)
{
  control->nullBlock.prevPhysical = nullptr;
  control->nullBlock.size = 0;
  control->nullBlock.nextFree = &control->nullBlock;
  control->nullBlock.prevFree = &control->nullBlock;
  control->firstLevelBitmap = 0;
  for (int fl = 0; fl < kFirstLevelCount; ++fl)
  {
    control->secondLevelBitmap[fl] = 0;
    for (int sl = 0; sl < kSecondLevelCount; ++sl)
      control->blocks[fl][sl] = &control->nullBlock;
  }
}

void PrintBlock(void* pointer, size_t size, bool used, void*)
{
  ConsolePrintf("\t%p %s size: %x (%p)\n", pointer, used ? "used" : "free", static_cast<unsigned>(size),
                static_cast<void*>(FromPointer(pointer)));
}
} // namespace

Control* CreateWithPool(void* region, size_t bytes)
{
  // The comparison keeps the unsigned subtraction from wrapping; a region that is too small yields
  // 0 and is refused below.
  size_t poolBytes = bytes > kControlSize + kPoolOverhead ? AlignDown(bytes - kControlSize - kPoolOverhead, kAlignSize)
                                                          : 0;
  if (poolBytes < kBlockSizeMin || poolBytes > kBlockSizeMax)
  {
    ConsolePrintf("tlsf_create: Pool size must be at least %d bytes.\n",
                  static_cast<int>(kControlSize + kPoolOverhead + kBlockSizeMin));
    return nullptr;
  }
  Control* control = static_cast<Control*>(region);
  Construct(control);
  void* pool = static_cast<char*>(region) + kControlSize;

  // The first block's prevPhysical would lie before the pool; it is never used.
  Block* block = OffsetToBlock(pool, -static_cast<ptrdiff_t>(kBlockOverhead));
  block->size = poolBytes;
  SetFree(block);
  // With its predecessor marked used, MergePrevious does not reach in front of the pool.
  SetPrevUsed(block);
  InsertBlock(control, block);

  // The sentinel's zero size ends WalkPool, and its clear free bit stops MergeNext at the end of
  // the pool.
  Block* sentinel = LinkNext(block);
  sentinel->size = 0;
  SetUsed(sentinel);
  SetPrevFree(sentinel);
  return control;
}

void* GetPool(Control* control)
{
  return reinterpret_cast<char*>(control) + kControlSize;
}

void* Memalign(Control* control, size_t alignment, size_t size)
{
  const size_t adjusted = AdjustRequestSize(size, kAlignSize);
  // A leading gap must be able to hold a free block of its own.
  const size_t gapMinimum = sizeof(Block);
  // Leaves room for the request wherever the aligned address falls, even when the gap has to be
  // widened. The masks need alignment to be a power of two.
  const size_t sizeWithGap = AdjustRequestSize(adjusted + alignment + gapMinimum, alignment);
  const size_t searchSize = (adjusted != 0 && alignment > kAlignSize) ? sizeWithGap : adjusted;

  Block* block = LocateFree(control, searchSize);
  if (block == nullptr)
    return nullptr;
  char* pointer = static_cast<char*>(ToPointer(block));
  char* aligned = AlignPointer(pointer, alignment);
  size_t gap = static_cast<size_t>(aligned - pointer);
  if (gap != 0 && gap < gapMinimum)
  {
    // With alignment 64 and a pointer at 0x1030, the first aligned address 0x1040 leaves a gap of
    // 16, too small for a block. The offset is then 64, the address moves to 0x1080 and the gap
    // becomes 80.
    size_t gapRemain = gapMinimum - gap;
    size_t offset = gapRemain > alignment ? gapRemain : alignment;
    aligned = AlignPointer(aligned + offset, alignment);
    gap = static_cast<size_t>(aligned - pointer);
  }
  if (gap != 0)
    block = TrimFreeLeading(control, block, gap);
  return PrepareUsed(control, block, adjusted);
}

void* ReallocAligned(Control* control, void* pointer, size_t alignment, size_t size)
{
  if (pointer != nullptr && size == 0)
  {
    Free(control, pointer);
    return nullptr;
  }
  if (pointer == nullptr)
    return Memalign(control, alignment, size);

  Block* block = FromPointer(pointer);
  Block* next = NextPhysical(block);
  const size_t currentSize = BlockSizeOf(block);
  const size_t combined = currentSize + BlockSizeOf(next) + kBlockOverhead;
  const size_t adjusted = AdjustRequestSize(size, kAlignSize);
  const bool aligned = (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0;

  // Growing in place needs a free next block: 64 usable bytes beside a free 128 give 200, enough
  // for a request of 100 (rounded to 104).
  if (adjusted != 0 && aligned && (adjusted <= currentSize || (IsFree(next) && adjusted <= combined)))
  {
    if (adjusted > currentSize)
    {
      MergeNext(control, block);
      // The block after the absorbed one still has its previous-free bit set from that neighbour,
      // and this clears it. TrimUsed then gives the surplus back.
      MarkAsUsed(block);
    }
    TrimUsed(control, block, adjusted);
    return pointer;
  }
  void* moved = Memalign(control, alignment, size);
  if (moved != nullptr)
  {
    // A block that moves only for alignment may be larger than the new size, hence the smaller of
    // the two. When no memory is found, the old block stays valid and null is returned.
    std::memcpy(moved, pointer, currentSize < size ? currentSize : size);
    Free(control, pointer);
  }
  return moved;
}

void Free(Control* control, void* pointer)
{
  if (pointer == nullptr)
    return;
  Block* block = FromPointer(pointer);
  MarkAsFree(block);
  block = MergePrevious(control, block);
  block = MergeNext(control, block);
  // Listed last, because the merges decide the size and with it the list. One merge on each side
  // is enough, as free blocks are never neighbours.
  InsertBlock(control, block);
}

size_t BlockSize(const void* pointer)
{
  // The usable size, which can exceed what was requested.
  return pointer ? BlockSizeOf(FromPointer(pointer)) : 0;
}

int Check(Control* control)
{
  int problems = 0;
  auto expect = [&problems](bool condition) {
    if (!condition)
      ++problems;
  };
  for (int fl = 0; fl < kFirstLevelCount; ++fl)
  {
    for (int sl = 0; sl < kSecondLevelCount; ++sl)
    {
      const bool firstBit = control->firstLevelBitmap & (1u << fl);
      const bool secondBit = control->secondLevelBitmap[fl] & (1u << sl);
      Block* block = control->blocks[fl][sl];
      // Tested once per list, so a single wrong first-level bit counts 32 times.
      if (!firstBit)
        expect(control->secondLevelBitmap[fl] == 0);
      if (!secondBit)
      {
        expect(block == &control->nullBlock);
        continue;
      }
      expect(control->secondLevelBitmap[fl] != 0);
      expect(block != &control->nullBlock);
      for (; block != &control->nullBlock; block = block->nextFree)
      {
        expect(IsFree(block));
        expect(!IsPrevFree(block)); // free neighbours are always merged
        expect(!IsFree(NextPhysical(block)));
        expect(IsPrevFree(NextPhysical(block)));
        expect(BlockSizeOf(block) >= kBlockSizeMin);
        int blockFl, blockSl;
        MappingInsert(BlockSizeOf(block), &blockFl, &blockSl);
        expect(blockFl == fl && blockSl == sl);
      }
    }
  }
  // 0 when consistent, otherwise the negated number of failed tests. Used blocks are looked at
  // only as neighbours of free ones.
  return -problems;
}

void WalkPool(void* pool, Walker walker, void* user)
{
  if (walker == nullptr)
    walker = &PrintBlock;
  Block* block = OffsetToBlock(pool, -static_cast<ptrdiff_t>(kBlockOverhead));
  while (block != nullptr && !IsLast(block))
  {
    walker(ToPointer(block), BlockSizeOf(block), !IsFree(block), user);
    // Read from the header after the walker returns, so the walker must leave that header intact.
    block = NextPhysical(block);
  }
}
} // namespace tlsf
