// The settings dialog's controls, texts and event handlers.
#include "setdialog.h"

#include <sys/stat.h>

#include <filesystem>

#include "browse.h"
#include "hostreq.h"
#include "msgbox.h"
#include "timer.h"

namespace {

// Plain constant texts: the plug-in's start runs while the library's other
// objects are still being made.
const char* const helpPages[5][10] = {
    {"The Brimstow process will allow you ", "to automatically backup server files ",
     "that you are currently using within the ", "Hubrik environment. Set the time ",
     "interval (minutes) between backups ", "as well as the number of occassions ",
     "each file is to backed up (max 10).", "Brimstow will continue to backup ", "your files as you work in Hubrik."},
    {"You can also specify a backup ", "directory so that brimstow will place ", "all backup files in that location. This ",
     "will make it easier to locate your ", "backup files.  If you choose not to ", "specify a backup directory Brimstow ",
     "will create backup files and place ", "them in the same directory that the file ", "is being stored in. "},
    {"Once Brimstow has been switched ", "on it will continue to backup files until ", "it is switched off.  This may cause ",
     "execution of Brimstow whilst other ", "processes are still active. You may ", "choose to switch Brimstow off ",
     "before a process you know will take", "a long time.  This will improve the ", "performance of your process."},
    {"To have Brimstow start together ", "with Hubrik, run the Hubrik server ", "set-up command, click its Configure ",
     "button and set the start-up of ", "Brimstow to automatic. ", "A backup file is used by simply ",
     "opening it in Hubrik, like any ", "other file."},
    {"Example:", "Setting Brimstow to create 3 backup ", "files on 'Demo.pcb' will create the ",
     "backup files Demo.0cb, Demo.1cb ", "and Demo.2cb. Brimstow will update", "these files cyclically. The last file to be",
     "brimstowed could have any of these ", "names but can be identified by being ",
     "the most recently created/modified."},
};

// True only for a non-empty path naming an existing directory; a plain file of that name counts as
// missing.
bool directoryExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The spin edits start at 3 backups and 15 minutes, the settings' defaults, until FormShow loads
// the stored values.
TBrimstowForm::TBrimstowForm(TBrimstowSettings& settings)
    : TServerDialog("BrimstowForm", "Brimstow", 422, 220),
      GroupBox2(this, "GroupBox2", {8, 6, 199, 171}, " Options "),
      CheckBrimstowOn(&GroupBox2, "CheckBrimstowOn", {13, 21, 75, 17}, "Enable", true),
      Label1(&GroupBox2, "Label1", {13, 48, 40, 13}, "Number"),
      Label2(&GroupBox2, "Label2", {112, 48, 70, 13}, "Time Interval"),
      SpinEditNumberOfBackupFiles(&GroupBox2, "SpinEditNumberOfBackupFiles", {13, 66, 71, 22}, minNumberOfBackupFiles,
                                  maxNumberOfBackupFiles, 3),
      SpinEditBackUpInterval(&GroupBox2, "SpinEditBackUpInterval", {114, 66, 71, 22}, minBackUpInterval,
                             maxBackUpInterval, 15),
      CheckCreateBackupDirectory(&GroupBox2, "CheckCreateBackupDirectory", {13, 108, 108, 17}, "Use backup folder"),
      BtnBrowse(&GroupBox2, "BtnBrowse", {124, 106, 61, 20}, "&Browse..."),
      EditDirectoryPath(&GroupBox2, "EditDirectoryPath", {13, 136, 173, 21}),
      GroupBox1(this, "GroupBox1", {215, 5, 199, 172}, " Information "),
      NotebookHelpInformation(&GroupBox1, "NotebookHelpInformation", {6, 16, 189, 129}, 5),
      Panel1(&GroupBox1, "Panel1", {34, 144, 131, 21}),
      BtnPreviousHelpPage(&Panel1, "BtnPreviousHelpPage", {1, 1, 65, 19}, "<< Previous"),
      BtnNextHelpPage(&Panel1, "BtnNextHelpPage", {65, 1, 65, 19}, "Next >>"),
      BtnOK(this, "BtnOK", {247, 188, 75, 24}, "&OK"),
      BtnCancel(this, "BtnCancel", {335, 188, 75, 24}, "&Cancel"),
      settings_(settings) {
    NotebookHelpInformation.enabled = false;
    // Each row of helpPages holds at most nine texts, so its unused slots are null and end the
    // inner loop. Each of the five pages gets a memo the size of the notebook.
    for (int i = 0; i < 5; ++i) {
        TControl* page = NotebookHelpInformation.page(i);
        std::vector<std::string> lines;
        for (const char* const* line = helpPages[i]; *line; ++line) lines.emplace_back(*line);
        auto memo = std::make_unique<TMemo>(page, "Memo" + std::to_string(i + 1), TBounds{0, 0, 189, 129}, lines);
        memo->readOnly = true;
        memo->border = false;
        HelpPages.push_back(std::move(memo));
    }
    BtnBrowse.isCancel = true;
    BtnOK.isDefault = true;
    // CloseQuery compares against these modal results: only IDOK lets the control values into the
    // settings.
    BtnOK.modalResult = IDOK;
    BtnCancel.isCancel = true;
    BtnCancel.modalResult = IDCANCEL;
    // Keys for a person at the terminal.
    CheckBrimstowOn.inputKey = 'e';
    CheckCreateBackupDirectory.inputKey = 'u';
    SpinEditNumberOfBackupFiles.inputKey = 'n';
    SpinEditNumberOfBackupFiles.prompt = "Number";
    SpinEditBackUpInterval.inputKey = 't';
    SpinEditBackUpInterval.prompt = "Time Interval";
    EditDirectoryPath.inputKey = 'f';
    EditDirectoryPath.prompt = "Backup folder";
    BtnPreviousHelpPage.inputKey = '<';
    BtnPreviousHelpPage.setKey('<');
    BtnNextHelpPage.inputKey = '>';
    BtnNextHelpPage.setKey('>');

    // Show stops the backup timer and Close restarts it, so no backup round runs while the dialog
    // is open.
    on(TEvent::Show, [this] { FormShow(); });
    on(TEvent::Close, [this] { FormHide(); });
    BtnOK.on(TEvent::Click, [this] { BtnOKClick(); });
    BtnCancel.on(TEvent::Click, [this] { Button4Click(); });
    BtnNextHelpPage.on(TEvent::Click, [this] { BtnNextHelpPageClick(); });
    BtnPreviousHelpPage.on(TEvent::Click, [this] { BtnPreviousHelpPageClick(); });
    BtnBrowse.on(TEvent::Click, [this] { BtnBrowseClick(); });
    CheckBrimstowOn.on(TEvent::Click, [this] { CheckBrimstowOnClick(); });
    // Only the backup timer's id is handled. Each one-minute tick goes to TimedBackup in the
    // settings, which decides whether a round is due.
    onMessage(WM_TIMER, [this](WPARAM id, LPARAM) {
        if (id == TimerInterval) TimerIntervalTimer();
    });
    // FormCreate starts the timer, so backups run from construction on, before the dialog is ever
    // shown.
    FormCreate();
}

// The timer is bound to this form's window, so it is stopped together with the form.
TBrimstowForm::~TBrimstowForm() { KillTimer(handle(), TimerInterval); }

void TBrimstowForm::FormCreate() { SetTimer(handle(), TimerInterval, TimerIntervalMs); }

// The order matters here. The controls are loaded first, so that the last call enables or disables
// them from the stored on/off state. Zeroing the minute counter makes a full interval start once
// the dialog closes.
void TBrimstowForm::FormShow() {
    SettingsToControls();
    KillTimer(handle(), TimerInterval);
    BtnPreviousHelpPage.setEnabled(false);
    showPage(0);
    BrimstowMinuteCounter() = 0;
    CheckBrimstowOnClick();
}

// Restarts the one-minute timer and returns the help notebook to its first page for the next show.
void TBrimstowForm::FormHide() {
    SetTimer(handle(), TimerInterval, TimerIntervalMs);
    showPage(0);
    BtnPreviousHelpPage.setEnabled(false);
    BtnNextHelpPage.setEnabled(true);
}

// With backups on and a folder asked for, a missing folder is offered for creation. Declining, or
// a creation that fails, answers false before the settings are touched. An empty path counts as
// missing and always fails to be created.
bool TBrimstowForm::CloseQuery() {
    const std::string folder = EditDirectoryPath.text();
    if (CheckCreateBackupDirectory.checked() && CheckBrimstowOn.checked() && !directoryExists(folder)) {
        if (MessageBox(handle(), "This directory does not exist.  Do you want to create it?", "Confirm",
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        std::error_code ec;
        // The error code keeps create_directories from throwing; success is judged only by
        // checking for the folder again.
        std::filesystem::create_directories(folder, ec);
        if (!directoryExists(folder)) {
            MessageBox(handle(), ("The directory " + folder + " could not be created.").c_str(), "Brimstow",
                       MB_OK | MB_ICONERROR);
            return false;
        }
    }
    // The values reach the settings only once the dialog really closes with OK.
    if (modalResult() == IDOK) ControlsToSettings();
    return true;
}

// OK only sets the modal result; the settings are written in CloseQuery.
void TBrimstowForm::BtnOKClick() { setModalResult(IDOK); }

// Cancel drops the edits by putting the stored settings back into the controls.
void TBrimstowForm::Button4Click() { SettingsToControls(); }

// Turns the notebook to index and enables the buttons from it. With five pages, index 0 disables
// Previous and index 4 disables Next.
void TBrimstowForm::showPage(int index) {
    NotebookHelpInformation.setPageIndex(index);
    BtnPreviousHelpPage.setEnabled(index > 0);
    BtnNextHelpPage.setEnabled(index < NotebookHelpInformation.pageCount() - 1);
}

// A disabled button does nothing; the min keeps the index on the last page in any case.
void TBrimstowForm::BtnNextHelpPageClick() {
    if (!BtnNextHelpPage.enabled) return;
    showPage(std::min(NotebookHelpInformation.pageIndex() + 1, NotebookHelpInformation.pageCount() - 1));
}

// Same as Next, with max holding the index at 0.
void TBrimstowForm::BtnPreviousHelpPageClick() {
    if (!BtnPreviousHelpPage.enabled) return;
    showPage(std::max(NotebookHelpInformation.pageIndex() - 1, 0));
}

// The edit's text is handed in as the starting folder and is replaced only when BrowseForDirectory
// answers true.
void TBrimstowForm::BtnBrowseClick() {
    if (!BtnBrowse.enabled) return;
    std::string folder = EditDirectoryPath.text();
    if (BrowseForDirectory(HostProgramFolder(), "Select a backup folder", "", folder,
                           browseDontGoBelowDomain | browseReturnOnlyFsDirs))
        EditDirectoryPath.setText(folder);
}

// Backups on or off enables or disables all the backup options together. It runs on each click and
// at each show.
void TBrimstowForm::CheckBrimstowOnClick() {
    bool on = CheckBrimstowOn.checked();
    SpinEditNumberOfBackupFiles.setEnabled(on);
    SpinEditBackUpInterval.setEnabled(on);
    CheckCreateBackupDirectory.setEnabled(on);
    EditDirectoryPath.setEnabled(on);
    BtnBrowse.setEnabled(on);
}

void TBrimstowForm::TimerIntervalTimer() { settings_.TimedBackup(); }

void TBrimstowForm::SetStatusBar() {
    PushStatusBoxes();
    HostSetStatusBox(1, "Brimstowing");
}

void TBrimstowForm::OKBtnClick() { close(); }

void TBrimstowForm::BtnCancelClick() { close(); }

void TBrimstowForm::SettingsToControls() {
    SpinEditBackUpInterval.setValue(settings_.BackUpInterval);
    CheckBrimstowOn.setChecked(settings_.SetSaveOn);
    SpinEditNumberOfBackupFiles.setValue(settings_.NumberOfBackupFiles);
    CheckCreateBackupDirectory.setChecked(settings_.CreateBackupDirectory);
    EditDirectoryPath.setText(settings_.BackupDirectory);
}

void TBrimstowForm::ControlsToSettings() {
    settings_.BackUpInterval = SpinEditBackUpInterval.value();
    settings_.SetSaveOn = CheckBrimstowOn.checked();
    // The spin edit is built with the range minNumberOfBackupFiles to maxNumberOfBackupFiles (1 to
    // 10).
    settings_.NumberOfBackupFiles = static_cast<std::uint16_t>(SpinEditNumberOfBackupFiles.value());
    settings_.CreateBackupDirectory = CheckCreateBackupDirectory.checked();
    settings_.BackupDirectory = EditDirectoryPath.text();
}
