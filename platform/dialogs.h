// Dialog controls on top of the forms layer: edits, spin edits, group boxes,
// panels and notebooks, an enabled state, keys that reach any control, and a
// modal run that asks the dialog whether it may close and fires due timers.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "forms.h"

// What a dialog control adds to a form control: whether it takes input, and
// the key that reaches it in a modal run (0: none).
struct TDialogInput {
    bool enabled = true;
    char inputKey = 0;
};

// A one-line text field; drawn as "[text]" ("text" while disabled). A click
// (its key) asks the person for a new text.
class TEdit : public TLabel, public TDialogInput {
public:
    TEdit(TControl* parent, std::string name, TBounds bounds, std::string text = "");
    const std::string& text() const { return text_; }
    virtual void setText(std::string text);
    void setEnabled(bool on);
    // Asks for a new text (the edit's Click handler runs after a change).
    virtual void edit();
    std::string prompt;  // what the question says (the name by default)

protected:
    void redraw();

private:
    std::string text_;
};

// A number field held to min..max: a value typed outside is brought into
// range, a text that is no number is refused with a message.
class TSpinEdit : public TEdit {
public:
    TSpinEdit(TControl* parent, std::string name, TBounds bounds, int minValue, int maxValue, int value);
    int minValue, maxValue;
    int value() const { return value_; }
    void setValue(int v);
    void setText(std::string text) override;
    void edit() override;

private:
    int value_;
};

class TDialogButton : public TButton, public TDialogInput {
public:
    TDialogButton(TControl* parent, std::string name, TBounds bounds, std::string caption);
    void setEnabled(bool on);
};

class TDialogCheckBox : public TCheckBox, public TDialogInput {
public:
    TDialogCheckBox(TControl* parent, std::string name, TBounds bounds, std::string caption, bool checked = false);
    void setEnabled(bool on) { enabled = on; }
};

// A frame with its caption on the top edge.
class TGroupBox : public TBevel {
public:
    TGroupBox(TControl* parent, std::string name, TBounds bounds, std::string caption);
    TLabel title;
};

class TPanel : public TBevel {
public:
    TPanel(TControl* parent, std::string name, TBounds bounds) : TBevel(parent, std::move(name), bounds) {}
};

// Pages on one place, one shown at a time.
class TNotebook : public TBevel, public TDialogInput {
public:
    TNotebook(TControl* parent, std::string name, TBounds bounds, int pageCount);
    ~TNotebook() override;
    int pageCount() const { return static_cast<int>(pages_.size()); }
    TControl* page(int index) { return pages_.at(static_cast<std::size_t>(index)); }
    int pageIndex() const { return pageIndex_; }
    void setPageIndex(int index);

private:
    std::vector<TBevel*> pages_;
    int pageIndex_ = 0;
};

// The view modal dialogs are shown through: set by a program or a test
// (null: none set).
void SetDialogView(TFormView* view);
TFormView* GetDialogView();

// Modal run: shows the form, delivers its messages and due timers, and the
// person's keys (the dialog controls' keys first, Enter to the default
// button, Escape to the first cancel button, then the form's own keys),
// until a button sets a modal result or the form is closed; canClose may
// keep it open (the modal result is then cleared). A view without a person
// ends the run at once with IDCANCEL. Returns the modal result.
int RunDialog(TForm& form, TFormView& view, const std::function<bool()>& canClose);

// The keys of the dialog controls as a line "[e] Enable  [n] Number ...".
std::string DialogKeyLegend(const TForm& form);

// RunDialog through the view set, or else through a view made for this run:
// the terminal when there is one (with the dialog keys under the form),
// else headless.
int ShowDialog(TForm& form, const std::function<bool()>& canClose);

// Finds a control of the form by name (tests and views), or null.
TControl* FindControl(TControl& parent, const std::string& name);

// A view for tests: every paint is kept as text, and each key asked for
// runs the next step, which gets the form and answers the key to press
// (0: none). With no step left the run ends.
class ScriptedView : public TFormView {
public:
    std::deque<std::function<int(TForm&)>> steps;
    std::vector<std::string> paints;
    bool interactive() const override { return true; }
    void paint(const TForm& form) override;
    void lineAdded(const TListBox&, const std::string&) override {}
    void message(const std::string& text) override { messages.push_back(text); }
    int readKey() override;
    std::vector<std::string> messages;

private:
    TForm* form_ = nullptr;
};
