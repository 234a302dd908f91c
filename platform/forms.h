// Forms and their controls: the small dialog class library of our programs.
// A form is a window of class "TFORM"; its controls are plain objects with a
// kind, a name, a caption, bounds in dialog pixels and event handlers. A form
// is shown through a view: drawn in the terminal for a person, or headless,
// where list-box lines stream to an output stream and nothing waits for keys.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "window.h"

enum class TControlKind { Form, Label, Button, Bevel, Memo, CheckBox, ListBox };

// The events a control's handlers answer.
enum class TEvent { Click, Show, Activate, Close };

struct TBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class TForm;
class TFormView;

class TControl {
public:
    using Handler = std::function<void()>;

    // parent: the form or control the new one lies on (null for a form).
    TControl(TControlKind kind, TControl* parent, std::string name, TBounds bounds, std::string caption = "");
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    TControlKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    // Label text, button caption, form title.
    const std::string& caption() const { return caption_; }
    virtual void setCaption(std::string text);
    const TBounds& bounds() const { return bounds_; }
    void setBounds(TBounds bounds);
    int height() const { return bounds_.height; }
    void setHeight(int height);
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    TControl* parent() const { return parent_; }
    const std::vector<TControl*>& children() const { return children_; }
    // The form the control lies on (itself for a form).
    TForm* form();
    const TForm* form() const;

    // One handler per event; a new one replaces the old.
    void on(TEvent event, Handler handler);
    // Runs the event's handler, when there is one.
    void fire(TEvent event);

protected:
    // The control's look changed: its form is drawn again at the next chance.
    void changed();

private:
    TControlKind kind_;
    TControl* parent_;
    std::string name_;
    TBounds bounds_;
    std::string caption_;
    bool visible_ = true;
    int tag_ = 0;
    std::vector<TControl*> children_;
    std::vector<std::pair<TEvent, Handler>> handlers_;
};

class TLabel : public TControl {
public:
    TLabel(TControl* parent, std::string name, TBounds bounds, std::string caption = "")
        : TControl(TControlKind::Label, parent, std::move(name), bounds, std::move(caption)) {}
};

// A push button. Its key is the letter after '&' in the caption unless set;
// the default button also answers Enter, the cancel button Escape.
class TButton : public TControl {
public:
    TButton(TControl* parent, std::string name, TBounds bounds, std::string caption);
    void setCaption(std::string text) override;
    char key() const { return key_; }
    void setKey(char key) { key_ = key; }
    bool isDefault = false;
    bool isCancel = false;
    // Non-zero: a click also sets the form's modal result (ending a modal run).
    int modalResult = 0;
    void click();

private:
    char key_ = 0;
};

enum class TBevelShape { Box, Frame, TopLine };

class TBevel : public TControl {
public:
    TBevel(TControl* parent, std::string name, TBounds bounds, TBevelShape shape = TBevelShape::Box)
        : TControl(TControlKind::Bevel, parent, std::move(name), bounds), shape(shape) {}
    TBevelShape shape;
};

class TMemo : public TControl {
public:
    TMemo(TControl* parent, std::string name, TBounds bounds, std::vector<std::string> lines = {})
        : TControl(TControlKind::Memo, parent, std::move(name), bounds), lines_(std::move(lines)) {}
    const std::vector<std::string>& lines() const { return lines_; }
    void setLines(std::vector<std::string> lines);
    bool readOnly = false;
    bool border = true;

private:
    std::vector<std::string> lines_;
};

class TCheckBox : public TControl {
public:
    TCheckBox(TControl* parent, std::string name, TBounds bounds, std::string caption, bool checked = false)
        : TControl(TControlKind::CheckBox, parent, std::move(name), bounds, std::move(caption)), checked_(checked) {}
    bool checked() const { return checked_; }
    void setChecked(bool checked);
    // Flips the mark and runs the Click handler.
    void click();

private:
    bool checked_;
};

// The platform list box, so that whatever is handed its window handle (a
// pass printing its messages) writes into the form.
class TListBox : public TControl {
public:
    TListBox(TControl* parent, std::string name, TBounds bounds);
    ~TListBox() override;
    HWND handle() const { return handle_; }
    std::vector<std::string> lines() const { return ListBoxLines(handle_); }

private:
    HWND handle_;
};

// A form with a dialog frame.
class TForm : public TControl {
public:
    // The client area is clientWidth x clientHeight; the form's height also
    // counts the caption and the frame (the system metrics).
    TForm(std::string name, std::string caption, int clientWidth, int clientHeight);
    ~TForm() override;

    HWND handle() const { return handle_; }
    void setCaption(std::string text) override;
    int clientWidth() const;
    int clientHeight() const;
    // Whether a control lies inside the client area, where a person sees it.
    bool inClientArea(const TControl& control) const;

    // Handler of a window message posted or sent to the form.
    void onMessage(UINT message, std::function<void(WPARAM, LPARAM)> handler);

    // Show: visible, then the Show and Activate handlers. Close: the Close
    // handler, then hidden and closed (ending the form's run).
    void show();
    void close();
    bool closed() const { return closed_; }
    int modalResult() const { return modalResult_; }
    void setModalResult(int result) { modalResult_ = result; }

    // Draws the form now through its view; invalidate draws it at the next chance.
    void repaint();
    void invalidate() { dirty_ = true; }
    bool dirty() const { return dirty_; }

    // A key from the person: a button's key, Enter, Escape. True when one took it.
    bool keyPress(char key);

    TFormView* view() const { return view_; }
    void setView(TFormView* view) { view_ = view; }

    // The form window's procedure: message handlers, WM_CLOSE, WM_PAINT.
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND handle_;
    int clientWidth_;
    bool closed_ = false;
    bool dirty_ = true;
    int modalResult_ = 0;
    TFormView* view_ = nullptr;
    std::vector<std::pair<UINT, std::function<void(WPARAM, LPARAM)>>> messageHandlers_;
};

// How a form reaches a person (or not).
class TFormView {
public:
    virtual ~TFormView() = default;
    // True when a person answers: the run waits for keys.
    virtual bool interactive() const = 0;
    virtual void paint(const TForm& form) = 0;
    virtual void lineAdded(const TListBox& listBox, const std::string& line) = 0;
    // A failure reported to the person (a message box of its own).
    virtual void message(const std::string& text) = 0;
    // The next key, -1 when input has ended. Only interactive views are asked.
    virtual int readKey() = 0;
};

// The form as text: caption, the controls in the client area placed by their
// bounds, the keys of its buttons, and below them the lines of every list box
// that lies inside the client area.
std::string formText(const TForm& form);

// Drawn on out for a person who types keys on inFd (set to single keys
// while the view lives, when it is a terminal).
std::unique_ptr<TFormView> makeTerminalView(int inFd, FILE* out);
// List-box lines as they come to out, failures to err; no keys.
std::unique_ptr<TFormView> makeHeadlessView(FILE* out, FILE* err);
// Whether standard input and output are both a terminal.
bool terminalAvailable();

// Shows the form and delivers its messages (and, when the view is
// interactive, the person's keys) until the form is closed; a headless run
// closes the form once no message is left. A failure thrown by a handler is
// shown through the view and the run goes on. Returns the modal result.
int runForm(TForm& form, TFormView& view);
// As runForm, and also ends when a button sets a modal result.
int runModal(TForm& form, TFormView& view);
