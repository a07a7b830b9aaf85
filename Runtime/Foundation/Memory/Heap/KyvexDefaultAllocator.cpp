#include "Runtime/Foundation/Memory/Heap/KyvexDefaultAllocator.h"

template class KyvexDefaultAllocator<LowLevelAllocator>;
