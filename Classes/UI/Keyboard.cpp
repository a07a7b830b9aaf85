/*
 * Runs the on-screen keyboard's text input for the engine through a single delegate. The engine's
 * calls arrive through KeyboardHost, which forwards them to that instance; setKeyboardParams picks
 * the multi-line view or the single-line field and must come before anything is shown. showUI only
 * gives the input the focus; the system's keyboard notifications then bring the frame that
 * positionInput uses to place and reveal it. Ending the input sets _done, with _canceled as well
 * when the user cancelled, and the engine reads these flags and the text.
 */
#include "Classes/UI/Keyboard.h"

#include <algorithm>
#include <any>

#include "Classes/UI/AppControllerInterface.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Device/Application.h"
#include "Kits/HostOS/Device/Keyboard.h"
#include "Runtime/Platform/Device/DeviceInfo.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/PlatformEngine/Keyboard/OnScreenKeyboard.h"

namespace
{
// Set by the constructor and cleared by the destructor, so it is valid for exactly as long as the
// delegate lives.
KeyboardDelegate* gInstance = nullptr;

const float kInputOffset = 48.0f;        // points between the keyboard's top and the input's top
const float kFieldToolbarHeight = 48.0f;  // points
const float kFieldButtonsWidth = 54.0f + 100.0f;  // points the Done and Cancel items take
const int kReturnKeyDefault = 0;
const int kReturnKeyDone = 9;

hostos::View* EngineView()
{
    IAppController* controller = GetAppController();
    return controller ? controller->engineView() : nullptr;
}

bool HidesInputFor(int keyboardType)
{
    // The number pad, the phone pad and the name-phone pad (4 to 6) always show their input.
    return keyboardType <= 3 || keyboardType == 7;
}

// The smallest rectangle around both: (0, 300, 320, 216) and (0, 252, 320, 48) give (0, 252, 320,
// 264).
hostos::Rect Union(const hostos::Rect& a, const hostos::Rect& b)
{
    const double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    const double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return hostos::makeRect(x0, y0, x1 - x0, y1 - y0);
}

// The return key is not set here, because it depends on whether the input is hidden;
// updateInputHidden chooses it.
void ApplyParams(hostos::TextInput& input, const std::string& text, const KeyboardParams& params)
{
    input.setText(text);
    input.traits.keyboardType = params.keyboardType;
    input.traits.autocorrectionType = params.autocorrectionType;
    input.traits.secureTextEntry = params.secure;
    input.traits.keyboardAppearance = params.keyboardAppearance;
}

// Items run from the custom view, if there is one, to Done and Cancel. The button callbacks hold
// the bare delegate pointer, so they must not fire after the delegate is gone.
std::shared_ptr<hostos::Toolbar> MakeToolbar(KeyboardDelegate* delegate, std::shared_ptr<hostos::View> custom)
{
    auto toolbar = std::make_shared<hostos::Toolbar>(hostos::makeRect(0, 160, 320, 64));
    toolbar->hidden = false;
    SetViewTouchPolicy(toolbar.get(), 0);
    std::vector<std::shared_ptr<hostos::BarButtonItem>> items;
    if (custom)
        items.push_back(std::make_shared<hostos::BarButtonItem>(std::move(custom)));
    items.push_back(std::make_shared<hostos::BarButtonItem>(hostos::BarButtonItem::Done,
                                                            [delegate] { delegate->textInputDone(); }));
    items.push_back(std::make_shared<hostos::BarButtonItem>(hostos::BarButtonItem::Cancel,
                                                            [delegate] { delegate->textInputCancel(); }));
    toolbar->setItems(std::move(items));
    return toolbar;
}

// The engine's keyboard entry points over the instance.
class KeyboardHost : public IKeyboardHost
{
public:
    // The setters and GetText create the delegate on demand. The remaining calls use gInstance
    // directly, so the caller must know that an instance exists.
    bool InstanceExists() override { return gInstance != nullptr; }
    void SetKeyboardParams(const KeyboardParams& params) override { KeyboardDelegate::Instance()->setKeyboardParams(params); }
    void SetText(const std::string& text) override { KeyboardDelegate::Instance()->setText(text); }
    std::string GetText() override { return KeyboardDelegate::Instance()->getText(); }
    void Show() override { gInstance->show(); }
    void Hide() override { gInstance->hide(); }
    bool IsActive() override { return gInstance->active(); }
    bool IsDone() override { return gInstance->done(); }
    bool IsCanceled() override { return gInstance->canceled(); }
    void UpdateInputHidden() override { gInstance->updateInputHidden(); }
};
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    // The result of new is not stored here because the constructor itself puts the object into
    // gInstance.
    if (gInstance == nullptr)
        new KeyboardDelegate();
    return gInstance;
}

KeyboardDelegate* KeyboardDelegate::Existing()
{
    return gInstance;
}

void KeyboardDelegate::Initialize()
{
    if (gInstance != nullptr)
        hostos::assertionFailure("[KeyboardDelegate Initialize] called after creating keyboard");
    RegisterKeyboardHost();
    Instance();
}

KeyboardDelegate::KeyboardDelegate()
{
    if (gInstance != nullptr)
        hostos::assertionFailure("You can have only one instance of KeyboardDelegate");
    gInstance = this;

    // This frame only lasts until positionInput places the view above the keyboard.
    _textView = std::make_shared<hostos::TextView>(hostos::makeRect(0, 480, 480, 30));
    _textView->font = hostos::Font::systemFontOfSize(18);
    _textView->hidden = true;

    _textField = std::make_shared<hostos::TextField>(hostos::makeRect(0, 0, 120, 30));
    _textField->delegate = this;
    _textField->borderStyle = 3;
    _textField->font = hostos::Font::systemFontOfSize(20);
    _textField->clearButtonMode = 1;

    _viewToolbar = MakeToolbar(this, nullptr);
    // The single-line field sits inside its toolbar, so showing the toolbar shows the field. The
    // multi-line view gets its toolbar as the keyboard's accessory instead.
    _fieldToolbar = MakeToolbar(this, _textField);

    hostos::NotificationCenter& center = hostos::NotificationCenter::defaultCenter();
    // The callbacks capture this, so the IDs are kept for the destructor to remove them.
    _observers[0] = center.addObserver(hostos::kKeyboardDidShowNotification, nullptr,
                                       [this](const hostos::Notification& n) { keyboardDidShow(n); });
    _observers[1] = center.addObserver(hostos::kKeyboardWillHideNotification, nullptr,
                                       [this](const hostos::Notification& n) { keyboardWillHide(n); });
    _observers[2] = center.addObserver(hostos::kKeyboardDidChangeFrameNotification, nullptr,
                                       [this](const hostos::Notification& n) { keyboardDidChangeFrame(n); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    for (hostos::ObserverId id : _observers)
        hostos::NotificationCenter::defaultCenter().removeObserver(id);
    if (gInstance == this)
        gInstance = nullptr;
}

void KeyboardDelegate::setKeyboardParams(const KeyboardParams& params)
{
    // Must come before the new state is written: hide acts on the previous input's views and sets
    // _done, which is reset at the end.
    if (_active)
        hide();
    // Kept apart from the view's text so that a cancelled input can still answer with what it
    // started from; null counts as empty.
    _initialText = params.text != nullptr ? params.text : "";
    _multiline = params.multiline;
    _keyboardType = params.keyboardType;
    if (_multiline)
    {
        ApplyParams(*_textView, _initialText, params);
        _textView->inputAccessoryView = _viewToolbar;
        // _inputView takes the typing and _editView is what goes into the engine view. They are
        // the same view here, but field and toolbar in the single-line case.
        _inputView = _textView.get();
        _editView = _textView;
    }
    else
    {
        _textField->placeholder = params.placeholder != nullptr ? params.placeholder : "";
        ApplyParams(*_textField, _initialText, params);
        _inputView = _textField.get();
        _editView = _fieldToolbar;
    }
    // Has to follow the assignment of _keyboardType, which decides whether the request to hide may
    // be honoured.
    shouldHideInput(GetKeyboardInputHiddenRequest());
    _done = false;
    _canceled = false;
    _active = true;
}

// Leaves _active alone; systemHideKeyboard works it out again once the keyboard has gone.
void KeyboardDelegate::hide()
{
    hideUI();
    _done = true;
}

void KeyboardDelegate::showUI()
{
    if (_editView == nullptr)
        return;
    // Added hidden, so it doesn't appear at an old position; positionInput reveals it through
    // updateInputHidden.
    _editView->hidden = true;
    if (hostos::View* engineView = EngineView())
        engineView->addSubview(_editView);
    _inputView->becomeFirstResponder();
}

void KeyboardDelegate::hideUI()
{
    if (_editView == nullptr)
        return;
    _inputView->resignFirstResponder();
    _editView->removeFromSuperview();
    _editView->hidden = true;
}

void KeyboardDelegate::systemHideKeyboard()
{
    // Only the multi-line view is itself a text input, so _active can stay true only there, while
    // it keeps the focus. With the toolbar as edit view the cast gives null and _active becomes
    // false.
    const auto* input = dynamic_cast<const hostos::TextInput*>(_editView.get());
    _active = input != nullptr && input->isFirstResponder();
    if (_editView)
        _editView->hidden = true;
    _area = hostos::Rect{};
}

void KeyboardDelegate::shouldHideInput(bool flag)
{
    // A request alone isn't enough: with keyboard type 4 the input stays visible even when the
    // flag is true.
    _inputHidden = flag && HidesInputFor(_keyboardType);
}

void KeyboardDelegate::updateInputHidden()
{
    // A new request is picked up only when it has changed, but the visibility below is assigned at
    // each call, which is what shows an edit view that showUI had hidden.
    if (TakeKeyboardInputHiddenChange())
        shouldHideInput(GetKeyboardInputHiddenRequest());
    _textField->traits.returnKeyType = _inputHidden ? kReturnKeyDone : kReturnKeyDefault;
    if (_editView)
        _editView->hidden = _inputHidden;
    if (_inputView)
        _inputView->hidden = _inputHidden;
}

// For a keyboard at y 300 and 320 wide, the multi-line view goes to y 252. With a status bar of 20
// the toolbar goes to y 232 and the field inside it becomes 320 - 154 = 166 wide.
void KeyboardDelegate::positionInput(const hostos::Rect& keyboard, float x, float y)
{
    if (_editView == nullptr)
        return;
    const float width = static_cast<float>(keyboard.size.width);
    if (_multiline)
    {
        const float height = GetDeviceDPI() > 300.0f ? 75.0f : 100.0f;
        _editView->setFrame(hostos::makeRect(0, y - kInputOffset, width, height));
    }
    else
    {
        const hostos::Application* application = hostos::Application::shared();
        // The height loses any fraction, and counts as 0 without an application.
        const unsigned statusBar = application ? static_cast<unsigned>(application->statusBarFrame().size.height) : 0;
        _editView->setFrame(hostos::makeRect(0, y - kInputOffset - static_cast<float>(statusBar), width,
                                             kFieldToolbarHeight));
        hostos::Rect field = _textField->frame();
        field.size.width = width - kFieldButtonsWidth;
        _textField->setFrame(field);
    }
    // Holds the keyboard alone; queryArea adds the input's frame when it is visible.
    _area = hostos::makeRect(x, y, keyboard.size.width, keyboard.size.height);
    updateInputHidden();
}

hostos::Rect KeyboardDelegate::queryArea() const
{
    if (_editView == nullptr || _editView->hidden)
        return _area;
    return Union(_area, _editView->frame());
}

std::string KeyboardDelegate::getText() const
{
    // The view still holds the cancelled edits, so the starting text is returned in their place.
    if (_canceled)
        return _initialText;
    return _multiline ? _textView->text() : _textField->text();
}

void KeyboardDelegate::setText(const std::string& text)
{
    hostos::TextInput& input = _multiline ? static_cast<hostos::TextInput&>(*_textView) : *_textField;
    // True for 7.x systems only. Without a device both version checks answer true, so the
    // workaround is skipped.
    if (IsSystemVersionAtLeast("7.0") && !IsSystemVersionAtLeast("8.0"))
        setTextWorkaround(input, text);
    input.setText(text);
}

void KeyboardDelegate::setTextWorkaround(hostos::TextInput& input, const std::string& text)
{
    // Selecting the whole document makes insertText replace the old text instead of adding to it.
    input.setSelectedTextRange(hostos::TextRange{input.beginningOfDocument(), input.endOfDocument()});
    input.insertText(text);
}

bool KeyboardDelegate::textFieldShouldReturn(hostos::TextField& field)
{
    hide();
    return true;
}

void KeyboardDelegate::textInputCancel()
{
    // A cancelled input also ends up done, because hide sets _done; _canceled is set first so it
    // already holds while the views are taken down.
    _canceled = true;
    hide();
}

bool KeyboardDelegate::keyboardFrameInEngineView(const hostos::Notification& notification, hostos::Rect& frame) const
{
    // The pointer form of any_cast gives null for a missing or different payload instead of
    // throwing. The frame is written only when the function returns true.
    const auto* info = std::any_cast<hostos::Dictionary>(&notification.userInfo);
    if (info == nullptr)
        return false;
    auto end = info->find(hostos::kKeyboardFrameEndUserInfoKey);
    const hostos::Rect* rect = end != info->end() ? std::any_cast<hostos::Rect>(&end->second) : nullptr;
    hostos::View* engineView = EngineView();
    if (rect == nullptr || engineView == nullptr)
        return false;
    frame = engineView->convertRectFromView(*rect, nullptr);
    return true;
}

void KeyboardDelegate::keyboardDidShow(const hostos::Notification& notification)
{
    hostos::Rect frame;
    if (_inputView == nullptr || !keyboardFrameInEngineView(notification, frame))
        return;
    positionInput(frame, static_cast<float>(frame.origin.x), static_cast<float>(frame.origin.y));
    _active = true;
}

void KeyboardDelegate::keyboardDidChangeFrame(const hostos::Notification& notification)
{
    // Set even when no frame can be read; systemHideKeyboard may correct it below.
    _active = true;
    hostos::Rect frame;
    if (!keyboardFrameInEngineView(notification, frame))
        return;
    // A keyboard whose top is at or below the view's bottom edge is off screen: in a view 320
    // high, y 320 hides and y 319 positions. EngineView can't be null here, since the frame was
    // converted through it.
    if (frame.origin.y >= EngineView()->bounds().size.height)
        systemHideKeyboard();
    else
        positionInput(frame, static_cast<float>(frame.origin.x), static_cast<float>(frame.origin.y));
}

void KeyboardDelegate::StartReorientation()
{
    if (gInstance == nullptr || !gInstance->_active)
        return;
    // Uses hideUI and not hide, so the input isn't marked done by a rotation.
    gInstance->hideUI();
    gInstance->_rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    // Brings the input back only if StartReorientation took it down, so a finish without a start
    // does nothing.
    if (gInstance == nullptr || !gInstance->_rotating)
        return;
    gInstance->showUI();
    gInstance->_rotating = false;
}

void RegisterKeyboardHost()
{
    // Static because its address is handed over and must stay valid; repeated calls register the
    // same object.
    static KeyboardHost host;
    SetKeyboardHost(&host);
}
