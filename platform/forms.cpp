// Forms and controls, the text drawing of a form, the terminal and headless
// views, and the run loop that delivers a form's messages and keys.
#include "forms.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <exception>
#include <map>

// ---- controls --------------------------------------------------------------

TControl::TControl(TControlKind kind, TControl* parent, std::string name, TBounds bounds, std::string caption)
    : kind_(kind), parent_(parent), name_(std::move(name)), bounds_(bounds), caption_(std::move(caption)) {
    // Children are kept in creation order. This order sets the order of every depth-first walk, of
    // key matching and of drawing.
    if (parent_) parent_->children_.push_back(this);
}

TControl::~TControl() {
    // Children are not deleted, only cut loose: their parent_ stops naming this control.
    for (TControl* child : children_) child->parent_ = nullptr;
    if (parent_) {
        auto& siblings = parent_->children_;
        // Leaving the parent's list keeps later walks over the parent from reaching this control.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TControl::setCaption(std::string text) {
    caption_ = std::move(text);
    // Each visible change marks the form dirty, so the run loops repaint it before reading the
    // next key.
    changed();
}

void TControl::setBounds(TBounds bounds) {
    bounds_ = bounds;
    changed();
}

void TControl::setHeight(int height) {
    bounds_.height = height;
    changed();
}

void TControl::setVisible(bool visible) {
    visible_ = visible;
    changed();
}

TForm* TControl::form() {
    TControl* c = this;
    while (c && c->kind_ != TControlKind::Form) c = c->parent_;
    return static_cast<TForm*>(c);
}

const TForm* TControl::form() const { return const_cast<TControl*>(this)->form(); }

void TControl::on(TEvent event, Handler handler) {
    // One handler per event: a second on() for the same event replaces the first instead of adding
    // to it.
    for (auto& [e, h] : handlers_) {
        if (e == event) {
            h = std::move(handler);
            return;
        }
    }
    handlers_.emplace_back(event, std::move(handler));
}

void TControl::fire(TEvent event) {
    for (auto& [e, h] : handlers_) {
        if (e == event && h) {
            Handler run = h;  // the handler may replace itself
            run();
            return;
        }
    }
}

void TControl::changed() {
    if (TForm* f = form()) f->invalidate();
}

namespace {

// The letter after '&' in a caption ("&&" is a literal ampersand), or 0.
char accelerator(const std::string& caption) {
    // i + 1 < size skips a trailing '&' that has no letter. "Sa&ve" gives 'v', while "&&Save"
    // gives 0 because the doubled mark is skipped as a pair.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
    }
    return 0;
}

// The caption as shown: the accelerator marks taken out.
std::string shownCaption(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        // Each '&' is dropped and the character after it is kept as is: "&Save" shows "Save", and
        // "A&&B" shows "A&B".
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

}  // namespace

TButton::TButton(TControl* parent, std::string name, TBounds bounds, std::string caption)
    : TControl(TControlKind::Button, parent, std::move(name), bounds, std::move(caption)) {
    // The key is read from the caption once here; TButton::setCaption keeps it in step with later
    // captions.
    key_ = accelerator(this->caption());
}

void TButton::setCaption(std::string text) {
    // The key is updated before the base call, so it already matches when changed() marks the
    // form.
    key_ = accelerator(text);
    TControl::setCaption(std::move(text));
}

void TButton::click() {
    // The modal result goes to the form before the Click handler runs, so the handler can still
    // clear or change it.
    if (modalResult != 0)
        if (TForm* f = form()) f->setModalResult(modalResult);
    fire(TEvent::Click);
}

void TMemo::setLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    changed();
}

void TCheckBox::setChecked(bool checked) {
    checked_ = checked;
    changed();
}

void TCheckBox::click() {
    // The check flips before Click fires, so the handler sees the new state.
    setChecked(!checked_);
    fire(TEvent::Click);
}

TListBox::TListBox(TControl* parent, std::string name, TBounds bounds)
    : TControl(TControlKind::ListBox, parent, std::move(name), bounds) {
    TForm* f = form();
    // The form is looked up at construction, so a list box gets its form's window as owner only if
    // it is created under that form.
    handle_ = CreateListBox(f ? f->handle() : nullptr);
    ListBoxSetObserver(handle_, [this](const std::string& line) {
        // The form and its view are looked up again for each line. A line added while no view is
        // set is not shown.
        const TForm* owner = form();
        if (owner && owner->view()) owner->view()->lineAdded(*this, line);
    });
}

TListBox::~TListBox() { DestroyWindow(handle_); }

// ---- forms -----------------------------------------------------------------

namespace {

constexpr const char* formClass = "TFORM";

LRESULT formWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The form comes from the window's user data. Once the form's destructor has cleared it,
    // messages get 0.
    auto* form = static_cast<TForm*>(GetWindowUserData(hwnd));
    return form ? form->handleMessage(message, wParam, lParam) : 0;
}

// A form's bounds include the caption bar and two dialog frames, so its height is the client
// height plus this.
int nonClientHeight() { return GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME); }

// A control's place in its form's client area.
TBounds placeInForm(const TControl& control) {
    // Offsets of parents are added up to the form. For example, a button at (10, 5) inside a panel
    // at (20, 40) lands at (30, 45).
    TBounds b = control.bounds();
    for (const TControl* p = control.parent(); p && p->kind() != TControlKind::Form; p = p->parent()) {
        b.left += p->bounds().left;
        b.top += p->bounds().top;
    }
    return b;
}

bool shownOnForm(const TControl& control) {
    // The form's own visibility plays no part here.
    for (const TControl* c = &control; c && c->kind() != TControlKind::Form; c = c->parent())
        if (!c->visible()) return false;
    return true;
}

}  // namespace

TForm::TForm(std::string name, std::string caption, int clientWidth, int clientHeight)
    : TControl(TControlKind::Form, nullptr, std::move(name), TBounds{0, 0, clientWidth, clientHeight + nonClientHeight()},
               caption),
      clientWidth_(clientWidth) {
    // The static local registers the window class only once, on the first form created.
    static const bool registered = RegisterClass(formClass, formWindowProc);
    (void)registered;
    handle_ = CreateWindow(formClass, caption.c_str());
    SetWindowUserData(handle_, this);
    // A new form stays hidden until show().
    setVisible(false);
}

TForm::~TForm() {
    // The user data is cleared before DestroyWindow, so messages sent while the window goes away
    // no longer reach this form.
    SetWindowUserData(handle_, nullptr);
    DestroyWindow(handle_);
}

void TForm::setCaption(std::string text) {
    SetWindowText(handle_, text.c_str());
    TControl::setCaption(std::move(text));
}

int TForm::clientWidth() const { return clientWidth_; }

// The client height is the outer height less the frame, and never below 0.
int TForm::clientHeight() const { return std::max(0, height() - nonClientHeight()); }

bool TForm::inClientArea(const TControl& control) const {
    if (control.form() != this || !shownOnForm(control)) return false;
    TBounds b = placeInForm(control);
    // Partly visible controls count. With client width 200, a control at left 195 and width 10 is
    // in, and one at left 200 is out.
    return b.left < clientWidth() && b.top < clientHeight() && b.left + b.width > 0 && b.top + b.height > 0;
}

void TForm::onMessage(UINT message, std::function<void(WPARAM, LPARAM)> handler) {
    for (auto& [m, h] : messageHandlers_) {
        if (m == message) {
            h = std::move(handler);
            return;
        }
    }
    messageHandlers_.emplace_back(message, std::move(handler));
}

LRESULT TForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    for (auto& [m, h] : messageHandlers_) {
        // A registered handler replaces the default handling. Handling WM_CLOSE here stops close()
        // from running, and handling WM_PAINT stops the view's paint.
        if (m == message && h) {
            auto run = h;
            run(wParam, lParam);
            return 0;
        }
    }
    if (message == WM_CLOSE) close();
    if (message == WM_PAINT && view_) view_->paint(*this);
    return 0;
}

void TForm::show() {
    // Both are reset, so a form that was closed, or that kept an old result, can be shown and run
    // again.
    closed_ = false;
    modalResult_ = 0;
    setVisible(true);
    fire(TEvent::Show);
    fire(TEvent::Activate);
}

void TForm::close() {
    // A second close does nothing, so Close fires at most once per show.
    if (closed_) return;
    fire(TEvent::Close);
    // closed_ is set only after the Close handler has run, so the handler still sees the form
    // open.
    closed_ = true;
    setVisible(false);
}

void TForm::repaint() {
    // dirty_ is cleared before the paint, so a change made while painting marks the form for the
    // next repaint.
    dirty_ = false;
    UpdateWindow(handle_);
}

namespace {

// Depth-first over the controls of a form, in creation order.
void eachControl(const TControl& parent, const std::function<void(const TControl&)>& visit) {
    for (const TControl* c : parent.children()) {
        visit(*c);
        eachControl(*c, visit);
    }
}

}  // namespace

bool TForm::keyPress(char key) {
    // Keys are lowered so that 'S' and 's' both reach a button captioned "&Save".
    const char k = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    TControl* target = nullptr;
    eachControl(*this, [&](const TControl& c) {
        if (target || !inClientArea(c)) return;
        if (c.kind() == TControlKind::Button) {
            auto& b = static_cast<const TButton&>(c);
            // Enter picks by isDefault, Escape by isCancel, and any other key by the accelerator;
            // the first match in creation order wins.
            if ((k == '\r' || k == '\n') ? b.isDefault : k == 27 ? b.isCancel : (b.key() && b.key() == k))
                target = const_cast<TControl*>(&c);
        } else if (c.kind() == TControlKind::CheckBox && k == accelerator(c.caption()) && k) {
            target = const_cast<TControl*>(&c);
        }
    });
    // Labels and other controls take no key, so false tells the caller that nothing happened.
    if (!target) return false;
    if (target->kind() == TControlKind::Button)
        static_cast<TButton*>(target)->click();
    else
        static_cast<TCheckBox*>(target)->click();
    return true;
}

// ---- drawing as text -------------------------------------------------------

namespace {

// One character cell of the terminal for so many dialog pixels.
constexpr int cellWidth = 6;
// A control at left 60 and top 32 lands in column 10 of row 2.
constexpr int cellHeight = 16;

std::string keyName(char key) { return std::string(1, key); }

}  // namespace

std::string formText(const TForm& form) {
    std::string out = "== " + form.caption() + " ==\n";
    // std::map keeps the rows in ascending order, so lines come out top to bottom whatever order
    // the controls were visited in.
    std::map<int, std::vector<std::pair<int, std::string>>> rows;
    std::vector<const TListBox*> lists;
    std::string keys;
    auto addKey = [&keys](const std::string& k, const std::string& what) {
        keys += (keys.empty() ? "" : "  ") + ("[" + k + "] " + what);
    };
    eachControl(form, [&](const TControl& c) {
        // Hidden controls and controls outside the client area are not drawn and list no key.
        if (!form.inClientArea(c)) return;
        TBounds b = placeInForm(c);
        int row = b.top / cellHeight, col = b.left / cellWidth;
        switch (c.kind()) {
        case TControlKind::Label:
            // A label with no caption takes no place.
            if (!c.caption().empty()) rows[row].emplace_back(col, c.caption());
            break;
        case TControlKind::Button: {
            auto& button = static_cast<const TButton&>(c);
            std::string text = shownCaption(c.caption());
            rows[row].emplace_back(col, "[" + text + "]");
            std::string k = button.key() ? keyName(button.key()) : "";
            // Keys are joined with '/': a default button with accelerator 's' is listed as
            // "[s/Enter] Save".
            if (button.isDefault) k += (k.empty() ? "" : "/") + std::string("Enter");
            if (button.isCancel) k += (k.empty() ? "" : "/") + std::string("Esc");
            if (!k.empty()) addKey(k, text);
            break;
        }
        case TControlKind::CheckBox: {
            auto& box = static_cast<const TCheckBox&>(c);
            rows[row].emplace_back(col, std::string(box.checked() ? "[x] " : "[ ] ") + shownCaption(c.caption()));
            if (char k = accelerator(c.caption())) addKey(keyName(k), shownCaption(c.caption()));
            break;
        }
        case TControlKind::Memo: {
            auto& memo = static_cast<const TMemo&>(c);
            // A memo shows as many lines as its height holds, at least one; a height of 40 gives 2
            // lines.
            int fit = std::max(1, b.height / cellHeight);
            for (int i = 0; i < static_cast<int>(memo.lines().size()) && i < fit; ++i)
                rows[row + i].emplace_back(col, memo.lines()[i]);
            break;
        }
        case TControlKind::ListBox:
            // List boxes are not placed in the grid; all their lines go at the end.
            lists.push_back(static_cast<const TListBox*>(&c));
            break;
        case TControlKind::Bevel:
        case TControlKind::Form:
            break;
        }
    });
    int nextRow = 0;
    for (auto& [row, items] : rows) {
        // Rows with no text between filled rows become blank lines, which keeps the vertical gaps.
        for (; nextRow < row; ++nextRow) out += '\n';
        // stable_sort keeps creation order among texts that share a column.
        std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::string line;
        for (auto& [col, text] : items) {
            // Texts that would run into each other keep one space between them.
            size_t at = std::max<size_t>(col, line.empty() ? 0 : line.size() + 1);
            line.resize(at, ' ');
            line += text;
        }
        out += line + '\n';
        nextRow = row + 1;
    }
    if (!keys.empty()) out += "Keys: " + keys + '\n';
    for (const TListBox* list : lists) {
        // Each list box follows a rule of 40 dashes, then every line it holds.
        out += std::string(40, '-') + '\n';
        for (const std::string& line : list->lines()) out += line + '\n';
    }
    return out;
}

// ---- views -----------------------------------------------------------------

namespace {

// The terminal settings to put back, also when a signal ends the program.
struct termios savedTerminal;
// These are globals so the signal handler can reach them. -1 means no terminal is in raw mode;
// otherwise the value is the fd to put back.
int savedTerminalFd = -1;

void restoreTerminal() {
    if (savedTerminalFd >= 0) tcsetattr(savedTerminalFd, TCSANOW, &savedTerminal);
}

void restoreAndRaise(int sig) {
    restoreTerminal();
    signal(sig, SIG_DFL);
    // The default action is restored and the signal raised again, so the program ends as it would
    // have without the handler, but with the terminal settings put back.
    raise(sig);
}

class TerminalView : public TFormView {
public:
    TerminalView(int inFd, FILE* out) : inFd_(inFd), out_(out) {
        // Only one view changes the terminal at a time. If input is not a terminal, or another
        // view already holds it, the settings stay as they are.
        if (isatty(inFd_) && savedTerminalFd < 0 && tcgetattr(inFd_, &savedTerminal) == 0) {
            struct termios single = savedTerminal;
            // Line buffering and echo are turned off. With VMIN 1 and VTIME 0, a read returns as
            // soon as one key is typed.
            single.c_lflag &= ~(ICANON | ECHO);
            single.c_cc[VMIN] = 1;
            single.c_cc[VTIME] = 0;
            savedTerminalFd = inFd_;
            // The handlers are installed before the switch, so a signal arriving right after the
            // switch still restores the terminal.
            for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, restoreAndRaise);
            tcsetattr(inFd_, TCSANOW, &single);
            raw_ = true;
        }
    }
    ~TerminalView() override {
        if (raw_) {
            restoreTerminal();
            // Releasing the slot lets a later view take raw mode again.
            savedTerminalFd = -1;
            for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
        }
    }

    bool interactive() const override { return true; }

    void paint(const TForm& form) override {
        // On a terminal the screen is cleared and the cursor homed, so each paint replaces the
        // last. Into a file or pipe, paints are only separated by a blank line.
        if (isatty(fileno(out_))) std::fputs("\x1b[H\x1b[2J", out_);
        else std::fputc('\n', out_);
        std::fputs(formText(form).c_str(), out_);
        // The last message is drawn again under the form until the next key clears it, so a
        // repaint does not wipe it.
        if (!message_.empty()) std::fprintf(out_, "! %s\n", message_.c_str());
        std::fflush(out_);
    }

    void lineAdded(const TListBox& listBox, const std::string& line) override {
        const TForm* form = listBox.form();
        // Lines of a hidden form, or of a list box outside the client area, are not echoed.
        if (!form || !form->visible() || !form->inClientArea(listBox)) return;
        std::fprintf(out_, "%s\n", line.c_str());
        std::fflush(out_);
    }

    void message(const std::string& text) override {
        message_ = text;
        std::fprintf(out_, "! %s\n", text.c_str());
        std::fflush(out_);
    }

    int readKey() override {
        while (pending_.empty()) {
            char buf[16];
            ssize_t n = read(inFd_, buf, sizeof buf);
            // A read cut short by a signal is tried again. End of input (0) or an error gives -1,
            // which ends the run.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return -1;
            // An escape sequence (a cursor key) comes in one piece and is
            // not the Escape key.
            if (buf[0] == 27 && n > 1) continue;
            // Several keys read at once, such as pasted text, are kept and handed out one per
            // call.
            pending_.assign(buf, static_cast<size_t>(n));
        }
        message_.clear();
        // The key is read as unsigned char, so bytes above 127 do not come out negative and pass
        // for end of input.
        int key = static_cast<unsigned char>(pending_[0]);
        pending_.erase(0, 1);
        return key;
    }

private:
    int inFd_;
    FILE* out_;
    bool raw_ = false;
    std::string message_;
    std::string pending_;  // keys read but not yet taken
};

class HeadlessView : public TFormView {
public:
    HeadlessView(FILE* out, FILE* err) : out_(out), err_(err) {}
    // The view is never interactive, so both run loops stop after the first round of messages.
    bool interactive() const override { return false; }
    void paint(const TForm&) override {}
    void lineAdded(const TListBox&, const std::string& line) override {
        std::fprintf(out_, "%s\n", line.c_str());
        std::fflush(out_);
    }
    void message(const std::string& text) override {
        std::fprintf(err_, "%s\n", text.c_str());
        std::fflush(err_);
    }
    int readKey() override { return -1; }

private:
    FILE* out_;
    FILE* err_;
};

// Runs a piece of the form's work; a failure is shown and the run goes on.
template <typename Work>
void guarded(TFormView& view, Work work) {
    // Only exceptions are caught: the failure text goes to the view, and the caller's loop carries
    // on.
    try {
        work();
    } catch (const std::exception& e) {
        view.message(e.what());
    } catch (...) {
        view.message("Unknown failure");
    }
}

int runLoop(TForm& form, TFormView& view, bool modal) {
    TFormView* before = form.view();
    form.setView(&view);
    // A non-modal run ends only when the form closes; a modal run also ends when a result is set.
    auto ended = [&] { return form.closed() || (modal && form.modalResult() != 0); };
    guarded(view, [&] { form.show(); });
    while (!ended()) {
        bool quit = false, drained = false;
        guarded(view, [&] {
            quit = !PumpMessages();
            drained = true;
        });
        // A message handler may have closed the form or set a result, which is checked before
        // blocking on a key.
        if (ended()) break;
        if (!drained) continue;  // a handler failed: deliver the rest first
        // A false return from PumpMessages, or a view without a person, ends the run.
        if (quit || !view.interactive()) break;
        if (form.dirty()) guarded(view, [&] { form.repaint(); });
        int key = view.readKey();
        // End of input ends the run with whatever result is set, 0 if none.
        if (key < 0) break;
        guarded(view, [&] { form.keyPress(static_cast<char>(key)); });
    }
    guarded(view, [&] { form.close(); });
    // The earlier view is put back, so a nested run leaves the form as it found it.
    form.setView(before);
    return form.modalResult();
}

}  // namespace

std::unique_ptr<TFormView> makeTerminalView(int inFd, FILE* out) { return std::make_unique<TerminalView>(inFd, out); }

std::unique_ptr<TFormView> makeHeadlessView(FILE* out, FILE* err) { return std::make_unique<HeadlessView>(out, err); }

// Both standard input and standard output must be terminals.
bool terminalAvailable() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

int runForm(TForm& form, TFormView& view) { return runLoop(form, view, false); }

int runModal(TForm& form, TFormView& view) { return runLoop(form, view, true); }
