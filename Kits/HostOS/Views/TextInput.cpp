/*
 * Edits text and selection together as byte offsets, and tracks the first responder in one static
 * pointer shared by all inputs, which also drives the system keyboard.
 */
#include "Kits/HostOS/Views/TextInput.h"

#include <algorithm>

#include "Kits/HostOS/Device/Keyboard.h"

namespace hostos {
namespace {
TextInput*& responderSlot() {
  static TextInput* responder = nullptr;
  return responder;
}
}  // namespace

TextInput::~TextInput() {
  // Keeps firstResponder from returning a destroyed input.
  if (responderSlot() == this) responderSlot() = nullptr;
}

void TextInput::setText(const std::string& text) {
  text_ = text;
  selection_ = {text_.size(), text_.size()};
}

TextInput* TextInput::firstResponder() { return responderSlot(); }

bool TextInput::becomeFirstResponder() {
  responderSlot() = this;
  if (!Keyboard::system().frame()) Keyboard::system().showDefault();
  return true;
}

bool TextInput::resignFirstResponder() {
  if (responderSlot() != this) return true;
  responderSlot() = nullptr;
  Keyboard::system().hide();
  return true;
}

void TextInput::setSelectedTextRange(TextRange range) {
  // The end is clamped first because the start is then limited by it: on a 5-byte text, {7, 9}
  // becomes {5, 5}.
  range.end = std::min(range.end, text_.size());
  range.start = std::min(range.start, range.end);
  selection_ = range;
}

void TextInput::insertText(const std::string& text) {
  // Inserting "X" into "abcd" with selection {1, 3} gives "aXd" and the caret at 2.
  const TextRange range = selection_;
  text_.replace(range.start, range.end - range.start, text);
  const size_t caret = range.start + text.size();
  selection_ = {caret, caret};
}

void TextField::returnKeyPressed() {
  if (delegate) delegate->textFieldShouldReturn(*this);
}

}  // namespace hostos
