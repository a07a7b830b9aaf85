#pragma once
// The Metal display surface operations, over the recording Metal kit: the
// layer's configuration, the off-screen target and multisample textures,
// depth and stencil textures, the engine surfaces over them, and per frame
// the drawable (acquired at frame start; the engine surface standing for the
// system colour buffer is re-pointed at its texture), the blit of an
// off-screen target onto it and the scheduled present. Textures live in CPU
// memory and presents, blits and commits are recorded rather than drawn:
// there is no Metal GPU on this system.
//
// Threading: main thread only.
#include "Classes/Kyvex/DisplaySurface.h"

void InitRenderingMTL();
void CreateSystemBuffersMTL(KyvexDisplaySurfaceMTL* surface);
void DestroySystemBuffersMTL(KyvexDisplaySurfaceMTL* surface);
void CreateRenderBuffersMTL(KyvexDisplaySurfaceMTL* surface);
void DestroyRenderBuffersMTL(KyvexDisplaySurfaceMTL* surface);
void CreateDepthBufferMTL(KyvexDisplaySurfaceMTL* surface);
void DestroyDepthBufferMTL(KyvexDisplaySurfaceMTL* surface);
void CreateEngineSurfacesMTL(KyvexDisplaySurfaceMTL* surface);
void DestroyEngineSurfacesMTL(KyvexDisplaySurfaceMTL* surface);
void StartFrameRenderingMTL(KyvexDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(KyvexDisplaySurfaceMTL* surface);
void PreparePresentMTL(KyvexDisplaySurfaceMTL* surface);
void PresentMTL(KyvexDisplaySurfaceMTL* surface);
