// The status dialog of the launcher: runs one compile, simulation or build
// through the driver library of its mode once the dialog is shown, prints
// the result, and releases the tool libraries before and after the job.
#pragma once

#include <string>
#include <vector>

#include "forms.h"

class DriverVector;

// The serial text handed to the drivers, which the passes print in their
// headers. The launcher's one setting.
constexpr const char* vornSerialText = "000000-0000";

// Posted by the dialog to itself when it is shown; its handler runs the job.
constexpr UINT WM_STARTJOB = 8888;

class TVornExeStatusDialog : public TForm {
public:
    // commandLine: the program's parameters, without the program name.
    explicit TVornExeStatusDialog(std::vector<std::string> commandLine);

    TBevel SmallBox, BigBox, Bevel1;
    TLabel Label1, Label3, StatusInfo, Label2, Label4, PassInfo;
    TBevel Bevel2;
    TMemo ErrorInfo;
    TListBox StatusListBox;
    TButton CloseButton, InfoButton;
    TCheckBox chkViewResult;
    TLabel LabelID101, LabelID102, LabelID103, LabelID104, LabelID105, LabelID106;

    void FormShow();
    void FormActivate();
    void InfoButtonClick();
    void CloseButtonClick();
    void WMStartJob();

    void Run();
    void ReadParams();
    void RunCompile();
    void RunSimulate();
    void RunBuild();
    static void ReleaseToolLibraries();
    static void ReleaseToolLibrary(const char* name);

    int result = 1;
    HWND hostWindow = nullptr;
    bool sizeToggle = false;

private:
    // Loads the driver, binds its entry and calls it through call; reports
    // a library or entry that is missing in the list box.
    template <typename Entry, typename Call>
    void callDriver(const std::string& library, const char* entry, Call call);
    void say(const std::string& line);
    // Says that a text of the vector is too long for its buffer and nothing ran.
    void refuse(const DriverVector& v);
    void addJobTexts(DriverVector& v) const;

    std::vector<std::string> commandLine_;
    std::string P1, P2, P3, P4, P5, P6;
};

// Runs the dialog for the command line through the view; returns the exit
// code: 0 when the status reads "Success.", else 1. A headless view also
// gets the status text as the last line of out.
// Whether the command line is six parameters with a mode the launcher runs.
bool vornExeKnownCommandLine(const std::vector<std::string>& commandLine);
constexpr const char* vornExeUsage = "usage: vornexe RUNCOMPILE|RUNSIMULATE|RUNDASK TOOLDIR/ P3 P4 P5 P6";
int vornExeMain(const std::vector<std::string>& commandLine, TFormView& view, FILE* out);
