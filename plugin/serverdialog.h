// The base of a plug-in's dialogs: a popup owned by the host's main window
// that takes the host's dialog font when the host has one.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "dialogs.h"
#include "globalmem.h"

// Popup, caption, system menu, modal frame.
constexpr std::uint32_t serverDialogStyle = 0x80C80080;
// A font description as the host hands it out (in a block of global memory).
constexpr std::size_t fontDescriptionSize = 60;

class TServerDialog : public TForm {
public:
    TServerDialog(std::string name, std::string caption, int clientWidth, int clientHeight);
    ~TServerDialog() override;

    // The window parameters: the style above, owned by the host's main window.
    void CreateParams();
    std::uint32_t Style = 0;
    HWND Owner = nullptr;

    virtual std::int32_t GetDialogFontHandle();
    // Gives the form and its controls a font made from the host's dialog
    // font, when the host has one; the font made at the last show is freed.
    void DoShow();
    // Shows the dialog through the dialog view until it closes; the modal result.
    int ShowModal();
    virtual bool CloseQuery() { return true; }

    HGLOBAL Font = nullptr;                      // made at the last show
    std::map<const TControl*, HGLOBAL> Fonts;  // the controls that took it
};
