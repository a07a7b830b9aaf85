#include "Runtime/Lighting/CullingGroup.h"

std::atomic<int> CullingGroup::s_LiveCount{0};

CullingGroup::CullingGroup() { s_LiveCount.fetch_add(1, std::memory_order_relaxed); }
CullingGroup::~CullingGroup() { s_LiveCount.fetch_sub(1, std::memory_order_relaxed); }

int CullingGroup::GetLiveCount() { return s_LiveCount.load(std::memory_order_relaxed); }
