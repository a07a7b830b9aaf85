#pragma once
// Linking procedural materials: a batch of materials is joined into one
// linked binary of the procedural-texture kit and opened as one engine
// handle, shared by all of them. The package of each material is pushed
// into the kit's linker (a second instance of one graph pushes it again,
// and the linker renames that copy's UIDs, which the collision callback
// records in the material), every output becomes a shuffled output of the
// pixel format and channel layout its texture needs, the outputs are
// selected, linked, and each input learns its index in the engine handle.
//
// Threading: the thread that drains the procedural-texture queue (any one
// thread at a time: the collision callback reads a process-wide current
// material, valid during one push).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Procedural/SubstanceMaterialData.h"

struct SubstanceContext;
struct SubstanceLinkerHandle;
struct SubstanceLinkedData;

// Links `materials` on `engineContext` (the procedural-texture system's
// render-engine context). Each material ends either linked (flag 0x8000 and
// its linked data set) or broken (flag 0x800), except those skipped as
// broken already or with loading behaviour 3.
void PackSubstances(const std::vector<SubstanceMaterialData*>& materials, SubstanceContext* engineContext);

// Adds one shuffled output per entry of `outputs` to the linker handle and
// gives each its new linked UID; 0 or the kit's status of the first failure.
unsigned int ShuffleOutputs(SubstanceLinkerHandle* handle, std::vector<SubstanceOutputInfo>& outputs,
                            std::vector<SubstanceInput>& inputs);

// The linker's UID-collision callback (kind 0 output, 1 input).
void OnLinkerUIDCollision(SubstanceLinkerHandle* handle, unsigned int kind, unsigned int oldUID, unsigned int newUID);

// Points `linked` at a private 32-byte aligned copy of the binary; false
// (every packed material broken, logged) when the memory cannot be had.
bool CopyLinkedBinary(SubstanceLinkedData& linked, const void* bytes, size_t size,
                      const std::vector<SubstanceMaterialData*>& packed);
