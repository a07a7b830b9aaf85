/*
 * Serializes the object through its TextAsset base under the base's root name, so its described
 * layout matches that of a plain text asset.
 */
#include "Runtime/Shaders/CGProgram.h"

#include "Runtime/Objects/ClassRegistration.h"

void CGProgram::BuildTypeTree(TypeTree& tree, UInt32 options)
{
  BuildTypeTreeOf(static_cast<TextAsset&>(*this), "TextAsset", tree, options);
}

void CGProgram::TransferSafeRead(SafeReadTransfer& transfer)
{
  TransferRootSafeRead(transfer, static_cast<TextAsset&>(*this), "TextAsset");
}

void CGProgram::RegisterClass() { RegisterClassAfterBase<CGProgram, TextAsset>("CGProgram", false); }
