#pragma once
// Text inputs: a one-line field and a multi-line view. One input at a time
// is first responder; becoming it brings the system keyboard up, resigning
// it sends the keyboard away. Text is UTF-8; document positions are byte
// offsets into it. The delegates are not owned (they must outlive the
// input's use of them). Main thread only.
#include <memory>
#include <string>

#include "Kits/HostOS/Views/View.h"

namespace hostos {

struct Font {
  std::string name = "system";
  double pointSize = 17;  // > 0
  static Font systemFontOfSize(double size) { return Font{"system", size}; }
};

// The keyboard settings an input asks for (the platform's numeric values).
struct TextInputTraits {
  int keyboardType = 0;
  int autocorrectionType = 0;
  int keyboardAppearance = 0;
  int returnKeyType = 0;
  bool secureTextEntry = false;
};

struct TextRange {
  size_t start = 0, end = 0;  // start <= end <= text size
};

class TextInput : public View {
 public:
  using View::View;
  ~TextInput() override;

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  Font font;
  TextInputTraits traits;
  std::shared_ptr<View> inputAccessoryView;

  static TextInput* firstResponder();
  bool isFirstResponder() const { return firstResponder() == this; }
  bool becomeFirstResponder();
  bool resignFirstResponder();

  size_t beginningOfDocument() const { return 0; }
  size_t endOfDocument() const { return text_.size(); }
  TextRange selectedTextRange() const { return selection_; }
  void setSelectedTextRange(TextRange range);  // clamped to the text
  // Replaces the selection and puts the caret after the insertion.
  void insertText(const std::string& text);

  // The return key: a field asks its delegate; a text view inserts a new line.
  virtual void returnKeyPressed() = 0;

 private:
  std::string text_;
  TextRange selection_;
};

class TextField;
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

class TextField : public TextInput {
 public:
  using TextInput::TextInput;
  std::string placeholder;
  int borderStyle = 0;       // 3: rounded rectangle
  int clearButtonMode = 0;   // 1: while editing
  TextFieldDelegate* delegate = nullptr;
  void returnKeyPressed() override;
};

class TextView : public TextInput {
 public:
  using TextInput::TextInput;
  void returnKeyPressed() override { insertText("\n"); }
};

}  // namespace hostos
