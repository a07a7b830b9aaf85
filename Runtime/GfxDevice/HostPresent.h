#pragma once
// The host's present path as the device sees it: the real devices end each
// PresentCurrentFrame by handing their frame figures to the host, which
// puts them into its frame statistics record and presents the display. The
// host shell fills the table when it chooses the rendering API; without it
// the figures go nowhere.
//
// Threading: filled on the main thread before the device is created; called
// on the device's thread.
#include "Runtime/GfxDevice/GfxDeviceStats.h"

struct GfxHostPresentHooks
{
  void (*presentFrame)(const GfxPresentFrameStats& stats) = nullptr;
};

void SetGfxHostPresentHooks(const GfxHostPresentHooks& hooks);
// Hands `stats`' present figures to the host (nothing without a host).
void PresentFrameToHost(const GfxDeviceStats& stats);
