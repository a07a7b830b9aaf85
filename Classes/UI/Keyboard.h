#pragma once
// The host's on-screen keyboard: one KeyboardDelegate owns a one-line text
// field (shown in a toolbar with Done and Cancel) and a multi-line text view
// (with the same buttons in a toolbar above the keyboard), shows the input in
// use above the system keyboard in the engine view, follows the keyboard's
// frame notifications, hides the input on request and keeps the states that
// scripts poll: active, done and cancelled. The engine reaches it through
// its keyboard entry points (OnScreenKeyboard.h), which RegisterKeyboardHost
// connects to it. There is one instance per process, made at launch by
// Initialize (or on first demand by Instance) and never released.
// Threading: main thread only.
#include <memory>
#include <string>

#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Views/Controls.h"
#include "Kits/HostOS/Views/TextInput.h"

struct KeyboardParams;

class KeyboardDelegate : public hostos::TextFieldDelegate
{
public:
    // The instance, made when missing; Existing answers null then instead.
    static KeyboardDelegate* Instance();
    static KeyboardDelegate* Existing();
    // At launch: connects the engine's keyboard entry points to the host
    // keyboard and makes the instance; a programming error when it exists.
    static void Initialize();
    // Only one may exist: a second is a programming error that stops the process.
    KeyboardDelegate();
    ~KeyboardDelegate() override;

    void setKeyboardParams(const KeyboardParams& params);
    void show() { showUI(); }
    void hide();
    void showUI();
    void hideUI();
    void systemHideKeyboard();
    void shouldHideInput(bool flag);
    void updateInputHidden();
    // `keyboard`: the keyboard's frame in engine-view points; (x, y) its origin.
    void positionInput(const hostos::Rect& keyboard, float x, float y);
    hostos::Rect queryArea() const;
    std::string getText() const;
    void setText(const std::string& text);

    bool active() const { return _active; }
    bool done() const { return _done; }
    bool canceled() const { return _canceled; }
    bool rotating() const { return _rotating; }

    bool textFieldShouldReturn(hostos::TextField& field) override;
    void textInputDone() { hide(); }
    void textInputCancel();

    void keyboardDidShow(const hostos::Notification& notification);
    void keyboardWillHide(const hostos::Notification& notification) { systemHideKeyboard(); }
    void keyboardDidChangeFrame(const hostos::Notification& notification);

    // Around an interface rotation: an active keyboard's input leaves before
    // and comes back after, without changing the states.
    static void StartReorientation();
    static void FinishReorientation();

    // The views, for the application and tests.
    const std::shared_ptr<hostos::TextView>& textView() const { return _textView; }
    const std::shared_ptr<hostos::TextField>& textField() const { return _textField; }
    const std::shared_ptr<hostos::Toolbar>& viewToolbar() const { return _viewToolbar; }
    const std::shared_ptr<hostos::Toolbar>& fieldToolbar() const { return _fieldToolbar; }
    hostos::TextInput* inputView() const { return _inputView; }
    hostos::View* editView() const { return _editView.get(); }

private:
    void setTextWorkaround(hostos::TextInput& input, const std::string& text);
    // The keyboard's end frame in engine-view points; false without one.
    bool keyboardFrameInEngineView(const hostos::Notification& notification, hostos::Rect& frame) const;

    std::shared_ptr<hostos::TextView> _textView;
    std::shared_ptr<hostos::TextField> _textField;
    std::shared_ptr<hostos::Toolbar> _viewToolbar;
    std::shared_ptr<hostos::Toolbar> _fieldToolbar;
    hostos::TextInput* _inputView = nullptr;  // the text view or the text field
    std::shared_ptr<hostos::View> _editView;  // the text view or the field toolbar
    hostos::Rect _area;                       // engine-view points
    std::string _initialText;
    int _keyboardType = 0;
    bool _multiline = false, _inputHidden = false, _active = false, _done = false, _canceled = false,
         _rotating = false;
    hostos::ObserverId _observers[3] = {};
};

// Connects the engine's keyboard entry points to the host keyboard (which
// they create on demand); Initialize does it too.
void RegisterKeyboardHost();
