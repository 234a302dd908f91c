// Server dialog: window parameters, the host's font, the modal run.
#include "serverdialog.h"

#include <cstring>

#include "hostreq.h"
#include "message.h"
#include "router.h"

namespace {

// Gives the font to each form, button, label, check box, memo and list box, and to a bevel only
// when it is a group box, recording each under its address. Other kinds get no entry, but the walk
// still goes into every control's children.
void giveFont(TControl& c, HGLOBAL font, std::map<const TControl*, HGLOBAL>& fonts) {
    switch (c.kind()) {
    case TControlKind::Form:
    case TControlKind::Button:
    case TControlKind::Label:
    case TControlKind::CheckBox:
    case TControlKind::Memo:
    case TControlKind::ListBox:
        fonts[&c] = font;
        break;
    case TControlKind::Bevel:
        if (dynamic_cast<TGroupBox*>(&c)) fonts[&c] = font;
        break;
    }
    for (TControl* child : c.children()) giveFont(*child, font, fonts);
}

}  // namespace

TServerDialog::TServerDialog(std::string name, std::string caption, int clientWidth, int clientHeight)
    : TForm(std::move(name), std::move(caption), clientWidth, clientHeight) {
    CreateParams();
}

TServerDialog::~TServerDialog() {
    if (Font) GlobalFree(Font);
}

void TServerDialog::CreateParams() {
    Style = serverDialogStyle;
    Owner = RouterGetClientMainWindowHandle();
}

std::int32_t TServerDialog::GetDialogFontHandle() { return HostGetDialogFontHandle(); }

void TServerDialog::DoShow() {
    HGLOBAL hostFont = RouterHandle<HGLOBAL>(GetDialogFontHandle());
    if (GlobalSize(hostFont) < fontDescriptionSize) return;  // no font, or no description to read
    const void* description = GlobalLock(hostFont);
    if (!description) return;
    // The description is copied into a block the dialog owns, so it never holds on to the host's
    // block. If the allocation fails, made is null, the lock fails and the copy is skipped.
    HGLOBAL made = GlobalAlloc(GHND, fontDescriptionSize);
    if (void* p = GlobalLock(made)) {
        std::memcpy(p, description, fontDescriptionSize);
        GlobalUnlock(made);
    }
    GlobalUnlock(hostFont);
    if (!made) return;
    // The previous font is freed only once a new one exists, so a failed show keeps the last font
    // and its map.
    if (Font) GlobalFree(Font);
    Font = made;
    Fonts.clear();
    giveFont(*this, Font, Fonts);
}

int TServerDialog::ShowModal() {
    DoShow();
    // CloseQuery is called virtually, so a derived dialog's override decides every close.
    return ShowDialog(*this, [this] { return CloseQuery(); });
}
