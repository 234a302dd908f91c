// Dialog controls, the default dialog view and the modal dialog run.
#include "dialogs.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "msgbox.h"
#include "timer.h"

// ---- controls --------------------------------------------------------------

namespace {

// A whole decimal number, blanks after it allowed.
bool parseNumber(const std::string& text, long long* value) {
    // errno is cleared first because strtoll sets it only on overflow; end is left at the first
    // character strtoll did not use.
    char* end = nullptr;
    errno = 0;
    *value = std::strtoll(text.c_str(), &end, 10);
    while (end && *end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Accepted only when digits were read and nothing but blanks follows: " 42 " gives 42, while
    // "4x" and "" are refused. A number past the long long range fails on errno. strtoll itself
    // skips leading blanks.
    return !text.empty() && errno == 0 && end && !*end && end != text.c_str();
}

}  // namespace

// The prompt starts as the control's name, so the question asks by name until a caller sets it.
TEdit::TEdit(TControl* parent, std::string name, TBounds bounds, std::string text)
    : TLabel(parent, name, bounds), prompt(name), text_(std::move(text)) {
    redraw();
}

void TEdit::setText(std::string text) {
    text_ = std::move(text);
    redraw();
}

void TEdit::setEnabled(bool on) {
    enabled = on;
    redraw();
}

void TEdit::redraw() { setCaption(enabled ? "[" + text_ + "]" : text_); }

void TEdit::edit() {
    std::string value = text_;
    // Cancelling the question, or answering with the same text, changes nothing and fires no
    // Click.
    if (!InputQuery(form() ? form()->caption() : std::string(), prompt, &value) || value == text_) return;
    setText(value);
    fire(TEvent::Click);
}

TSpinEdit::TSpinEdit(TControl* parent, std::string name, TBounds bounds, int minValue, int maxValue, int value)
    : TEdit(parent, std::move(name), bounds), minValue(minValue), maxValue(maxValue), value_(minValue) {
    setValue(value);
}

void TSpinEdit::setValue(int v) {
    // Clamped into minValue..maxValue: with 1..10, setValue(0) gives 1 and setValue(25) gives 10.
    value_ = v < minValue ? minValue : v > maxValue ? maxValue : v;
    TEdit::setText(std::to_string(value_));
}

void TSpinEdit::setText(std::string text) {
    long long v;
    // Any text put into the field, whether by edit or by a caller, ends up showing the number
    // actually held.
    if (!parseNumber(text, &v)) {
        TEdit::setText(std::to_string(value_));  // no number: the value stays
        return;
    }
    // The long long is brought into int range before the cast, and setValue clamps again: with
    // 1..10, "25" becomes 10 and the field reads "10".
    setValue(v < minValue ? minValue : v > maxValue ? maxValue : static_cast<int>(v));
}

void TSpinEdit::edit() {
    std::string value = text();
    if (!InputQuery(form() ? form()->caption() : std::string(), prompt, &value)) return;
    long long v;
    // A text that is no number gets an error box and the value stays. Unlike TEdit::edit, a valid
    // answer fires Click even when it equals the old text.
    if (!parseNumber(value, &v)) {
        MessageBox(form() ? form()->handle() : nullptr, ("'" + value + "' is not a valid integer value.").c_str(),
                   form() ? form()->caption().c_str() : "", MB_OK | MB_ICONERROR);
        return;
    }
    setText(value);
    fire(TEvent::Click);
}

TDialogButton::TDialogButton(TControl* parent, std::string name, TBounds bounds, std::string caption)
    : TButton(parent, std::move(name), bounds, std::move(caption)) {
    // The letter comes from the '&' mark in the caption and is kept so that enabling the button
    // again can give it back.
    inputKey = TButton::key();
}

void TDialogButton::setEnabled(bool on) {
    enabled = on;
    setKey(on ? inputKey : 0);  // the form's own keys pass a disabled button by
    changed();
}

TDialogCheckBox::TDialogCheckBox(TControl* parent, std::string name, TBounds bounds, std::string caption,
                                 bool checked)
    : TCheckBox(parent, std::move(name), bounds, std::move(caption), checked) {}

TGroupBox::TGroupBox(TControl* parent, std::string name, TBounds bounds, std::string caption)
    : TBevel(parent, name, bounds, TBevelShape::Frame), title(this, name + "Title", TBounds{8, 0, bounds.width - 16, 16}, caption) {
    TControl::setCaption(std::move(caption));
}

TNotebook::TNotebook(TControl* parent, std::string name, TBounds bounds, int pageCount)
    : TBevel(parent, name, bounds) {
    for (int i = 0; i < pageCount; ++i) {
        // Each page is a child of the notebook that fills its whole area; the notebook deletes the
        // pages in its destructor.
        pages_.push_back(new TBevel(this, name + "Page" + std::to_string(i + 1), TBounds{0, 0, bounds.width, bounds.height}));
        // Only the first page starts visible, which matches pageIndex_ 0.
        pages_.back()->setVisible(i == 0);
    }
}

TNotebook::~TNotebook() {
    // Deleting a page runs TControl's destructor, which takes the page out of the notebook's
    // children while the notebook still exists.
    for (TBevel* p : pages_) delete p;
}

void TNotebook::setPageIndex(int index) {
    // An index outside 0..pageCount()-1 is ignored, and the shown page stays.
    if (index < 0 || index >= pageCount()) return;
    pageIndex_ = index;
    for (int i = 0; i < pageCount(); ++i) pages_[static_cast<std::size_t>(i)]->setVisible(i == index);
}

// ---- finding controls and keys --------------------------------------------

namespace {

// Visits are depth first in creation order, so in each search below the control created first
// wins.
void eachControl(TControl& parent, const std::function<void(TControl&)>& visit) {
    for (TControl* c : parent.children()) {
        visit(*c);
        eachControl(*c, visit);
    }
}

TDialogInput* inputOf(TControl& c) { return dynamic_cast<TDialogInput*>(&c); }

bool shown(const TControl& c) {
    // The form's own visibility is not checked; any hidden control between the control and the
    // form hides it.
    for (const TControl* p = &c; p; p = p->parent())
        if (!p->visible() && p->kind() != TControlKind::Form) return false;
    return true;
}

// Runs what a key means to the form; true when something took it.
bool dialogKey(TForm& form, int key) {
    // Keys are matched in lower case, so 'E' reaches a control whose key is 'e'.
    char k = static_cast<char>(std::tolower(key));
    TControl* target = nullptr;
    eachControl(form, [&](TControl& c) {
        if (target || !shown(c)) return;
        TDialogInput* in = inputOf(c);
        // A disabled input takes no key. Because this return comes before the button test, a
        // disabled dialog button ignores Enter and Escape too.
        if (in && !in->enabled) return;
        if (in && in->inputKey && in->inputKey == k) target = &c;
        // Enter ('\r' or '\n') goes to the first shown default button, and Escape (27) to the
        // first shown cancel button.
        if (c.kind() == TControlKind::Button && (k == '\r' || k == '\n' || k == 27)) {
            auto& b = static_cast<TButton&>(c);
            if ((k == 27 && b.isCancel) || (k != 27 && b.isDefault)) target = &c;
        }
    });
    // When no dialog control took the key, the form's own handling gets it, with accelerators of
    // plain buttons and check boxes.
    if (!target) return form.keyPress(k);
    // The TEdit cast is tried first so that spin edits run their own edit override.
    if (auto* e = dynamic_cast<TEdit*>(target))
        e->edit();
    else if (target->kind() == TControlKind::Button)
        static_cast<TButton*>(target)->click();
    else if (target->kind() == TControlKind::CheckBox)
        static_cast<TCheckBox*>(target)->click();
    else
        return false;
    return true;
}

// The terminal view with the dialog keys under the form.
class LegendView : public TFormView {
public:
    // Owns the wrapped view and forwards every call to it; only paint adds anything.
    explicit LegendView(std::unique_ptr<TFormView> inner) : inner_(std::move(inner)) {}
    bool interactive() const override { return inner_->interactive(); }
    void paint(const TForm& form) override {
        inner_->paint(form);
        std::string legend = DialogKeyLegend(form);
        // The legend is printed after the inner view has drawn the form, so it appears below the
        // form.
        if (!legend.empty()) std::printf("Also: %s\n", legend.c_str());
        std::fflush(stdout);
    }
    void lineAdded(const TListBox& l, const std::string& line) override { inner_->lineAdded(l, line); }
    void message(const std::string& text) override { inner_->message(text); }
    int readKey() override { return inner_->readKey(); }

private:
    std::unique_ptr<TFormView> inner_;
};

// Shared by every ShowDialog call and not owned here.
TFormView* dialogView = nullptr;

}  // namespace

TControl* FindControl(TControl& parent, const std::string& name) {
    TControl* found = nullptr;
    eachControl(parent, [&](TControl& c) {
        // With two controls of the same name, the one created first is returned.
        if (!found && c.name() == name) found = &c;
    });
    return found;
}

std::string DialogKeyLegend(const TForm& form) {
    std::string out;
    eachControl(const_cast<TForm&>(form), [&](TControl& c) {
        TDialogInput* in = inputOf(c);
        // Buttons are left out because formText already lists their keys on its "Keys:" line.
        // Hidden and disabled controls, and controls without a key, are left out too.
        if (!in || !in->inputKey || !in->enabled || !shown(c) || c.kind() == TControlKind::Button) return;
        auto* edit = dynamic_cast<TEdit*>(&c);
        // Edits are named by their prompt, and other controls by their raw caption.
        std::string what = edit ? edit->prompt : c.caption();
        out += (out.empty() ? "" : "  ") + std::string("[") + in->inputKey + "] " + what;
    });
    return out;
}

void SetDialogView(TFormView* view) { dialogView = view; }

TFormView* GetDialogView() { return dialogView; }

int ShowDialog(TForm& form, const std::function<bool()>& canClose) {
    // A view that was set is used as is and is not destroyed here.
    if (dialogView) return RunDialog(form, *dialogView, canClose);
    // Made for this run only: the terminal goes back to line mode after it.
    std::unique_ptr<TFormView> view =
        terminalAvailable() ? std::unique_ptr<TFormView>(new LegendView(makeTerminalView(0, stdout)))
                            : makeHeadlessView(stdout, stderr);
    // The view made here lives only until return, so a terminal view puts the terminal back as
    // soon as the dialog ends.
    return RunDialog(form, *view, canClose);
}

int RunDialog(TForm& form, TFormView& view, const std::function<bool()>& canClose) {
    // The previous view is put back at the end, so a dialog run on a form that is already shown
    // does not keep the dialog's view.
    TFormView* before = form.view();
    form.setView(&view);
    form.show();
    for (;;) {
        // Messages and due timers run before any check, so a timer handler can close the form or
        // set a result before the next key is read.
        PumpMessages();
        FireDueTimers();
        if (form.closed()) break;
        if (form.modalResult() != 0) {
            // If canClose refuses, the result is cleared so the loop goes back to reading keys
            // instead of asking again at once.
            if (!canClose || canClose()) break;
            form.setModalResult(0);
            continue;
        }
        // A view without a person can never answer, so the run ends as cancelled instead of
        // waiting.
        if (!view.interactive()) {
            form.setModalResult(IDCANCEL);
            break;
        }
        // The form is repainted only after a change, so a key that changed nothing does not redraw
        // it.
        if (form.dirty()) form.repaint();
        int key = view.readKey();
        if (key < 0) {
            // End of input cancels the run, but a result that a handler already set is kept.
            if (form.modalResult() == 0) form.setModalResult(IDCANCEL);
            break;
        }
        // A key of 0 means no key, for example a ScriptedView step that only acts on the form.
        if (key) dialogKey(form, key);
    }
    // close fires the Close event; the modal result survives close and is returned.
    form.close();
    form.setView(before);
    return form.modalResult();
}

void ScriptedView::paint(const TForm& form) {
    // The form is kept so that readKey can hand it to the next step.
    form_ = const_cast<TForm*>(&form);
    std::string text = formText(form);
    std::string legend = DialogKeyLegend(form);
    if (!legend.empty()) text += "Also: " + legend + "\n";
    paints.push_back(text);
}

int ScriptedView::readKey() {
    // With no step left, or no paint yet, -1 ends RunDialog, which sets IDCANCEL unless a result
    // is already set.
    if (steps.empty() || !form_) return -1;
    auto step = std::move(steps.front());
    steps.pop_front();
    return step(*form_);
}
