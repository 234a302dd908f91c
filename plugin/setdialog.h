// The backup settings dialog: backups on or off, their number, the interval
// and the backup folder, five pages of help, and the one-minute timer that
// drives the backups.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "serverdialog.h"
#include "settings.h"

class TBrimstowForm : public TServerDialog {
public:
    explicit TBrimstowForm(TBrimstowSettings& settings);
    ~TBrimstowForm() override;

    TGroupBox GroupBox2;
    TDialogCheckBox CheckBrimstowOn;
    TLabel Label1;
    TLabel Label2;
    TSpinEdit SpinEditNumberOfBackupFiles;
    TSpinEdit SpinEditBackUpInterval;
    TDialogCheckBox CheckCreateBackupDirectory;
    TDialogButton BtnBrowse;
    TEdit EditDirectoryPath;
    TGroupBox GroupBox1;
    TNotebook NotebookHelpInformation;
    std::vector<std::unique_ptr<TMemo>> HelpPages;
    TPanel Panel1;
    TDialogButton BtnPreviousHelpPage;
    TDialogButton BtnNextHelpPage;
    TDialogButton BtnOK;
    TDialogButton BtnCancel;
    static constexpr std::uintptr_t TimerInterval = 1;
    static constexpr unsigned TimerIntervalMs = 60000;

    void FormCreate();
    void FormShow();
    void FormHide();
    bool CloseQuery() override;  // FormCloseQuery
    void BtnOKClick();
    void Button4Click();
    void BtnNextHelpPageClick();
    void BtnPreviousHelpPageClick();
    void BtnBrowseClick();
    void CheckBrimstowOnClick();
    void TimerIntervalTimer();
    // Bound to no event.
    void SetStatusBar();
    void OKBtnClick();
    void BtnCancelClick();

    void SettingsToControls();
    void ControlsToSettings();

private:
    void showPage(int index);
    TBrimstowSettings& settings_;
};
