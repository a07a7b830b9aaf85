#pragma once
// CGProgram: a compiled shader program stored as a text asset. Serialized
// files may hold objects of it; they load and stay like any text asset and
// nothing else is done with them (its type tree is the TextAsset's).
//
// Threading: as TextAsset.
#include <string>

#include "Runtime/Objects/TextAsset.h"

class CGProgram : public TextAsset
{
public:
  static constexpr int kClassID = 109;

  CGProgram(MemLabelIdentifier label, int mode) : TextAsset(label, mode) {}
  int GetClassID() const override { return kClassID; }
  // Serialized exactly as a TextAsset (root type name "TextAsset").
  void BuildTypeTree(TypeTree& tree, UInt32 options) override;
  void TransferSafeRead(SafeReadTransfer& transfer) override;
  // The program's script name: never set in the player, so empty.
  const std::string& GetScriptClassName() const override { return m_ScriptName; }

  static void RegisterClass();

private:
  std::string m_ScriptName; // runtime only, never serialized
};
