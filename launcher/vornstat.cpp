// The status dialog VornExeStatusDialog: its controls, the size toggle, the
// host window, and the job of each mode with the vector its driver gets.
#include "vornstat.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "module.h"
#include "rundir.h"

namespace {

// Every text handed to a driver lies in a buffer of this size, null included.
constexpr size_t textBufferSize = 256;

// The libraries of the tools that may still be loaded, released by file name.
constexpr const char* toolLibraries[] = {"DASK.DLL",   "KESTA3.DLL", "KESTK.DLL",  "VORNA3.DLL",
                                         "VORNB3.DLL", "VORNC3.DLL", "VORNK3.DLL", "VORNM3.DLL",
                                         "VORNX3.DLL", "TOLVEX.DLL", "PIRLA3.DLL"};
constexpr int maxUnloads = 11;

using VornkProcType = int (*)(HWND dialog, HWND listBox, HWND statusBox, int count, char** vector);
using KestkProcType = int (*)(HWND listBox, HWND statusBox, int count, char** vector);
using DASKProcType = int (*)(HWND listBox, int count, char** vector);

}  // namespace

// The array of eleven text pointers handed to a driver, each text copied
// into its own buffer. A text that does not fit is refused, never cut: a cut
// path would name a different file. what names the text in the refusal.
class DriverVector {
public:
    bool add(const std::string& text, const char* what = "") {
        if (text.size() >= textBufferSize || used_ + 1 >= pointers_.size()) {
            if (fits_) refusal_ = std::string(what) + ", " + std::to_string(text.size()) + " characters";
            fits_ = false;
            return false;
        }
        auto& buffer = buffers_.emplace_back(std::make_unique<std::array<char, textBufferSize>>());
        std::memcpy(buffer->data(), text.c_str(), text.size() + 1);
        pointers_[used_++] = buffer->data();
        return true;
    }
    bool fits() const { return fits_; }
    // The first text that did not fit: which text, as it would have been
    // handed on (a path in full), and its length.
    const std::string& refusal() const { return refusal_; }
    char** data() { return pointers_.data(); }

private:
    std::array<char*, 11> pointers_{};
    std::vector<std::unique_ptr<std::array<char, textBufferSize>>> buffers_;
    size_t used_ = 0;
    bool fits_ = true;
    std::string refusal_;
};

namespace {

// A path relative to the directory the launcher was started in, made
// absolute before the tool directory becomes current.
std::string fromStartDirectory(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) return path;
    return (cwd / path).string();
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The driver appends library names to the tool directory as it stands, so
// a directory given without its closing separator gets one.
std::string withSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace

TVornExeStatusDialog::TVornExeStatusDialog(std::vector<std::string> commandLine)
    : TForm("VornExeStatusDialog", "Zentor", 485, 184),
      SmallBox(this, "SmallBox", {0, 0, 485, 184}),
      BigBox(this, "BigBox", {0, 0, 485, 312}),
      Bevel1(this, "Bevel1", {6, 8, 383, 170}, TBevelShape::Frame),
      Label1(this, "Label1", {12, 15, 30, 13}, "Status"),
      Label3(this, "Label3", {47, 14, 4, 13}, ":"),
      StatusInfo(this, "StatusInfo", {62, 14, 318, 15}),
      Label2(this, "Label2", {13, 34, 23, 13}, "Pass"),
      Label4(this, "Label4", {47, 34, 4, 13}, ":"),
      PassInfo(this, "PassInfo", {62, 33, 318, 15}),
      Bevel2(this, "Bevel2", {13, 54, 371, 6}, TBevelShape::TopLine),
      ErrorInfo(this, "ErrorInfo", {15, 58, 364, 113}, {"Error :"}),
      StatusListBox(this, "StatusListBox", {2, 188, 479, 114}),
      CloseButton(this, "CloseButton", {398, 10, 75, 24}, "&Close"),
      InfoButton(this, "InfoButton", {398, 40, 75, 24}, "Info>>"),
      chkViewResult(this, "chkViewResult", {399, 76, 77, 17}, "View Result", true),
      LabelID101(this, "LabelID101", {622, 16, 3, 13}),
      LabelID102(this, "LabelID102", {622, 32, 3, 13}),
      LabelID103(this, "LabelID103", {622, 48, 3, 13}),
      LabelID104(this, "LabelID104", {622, 64, 3, 13}),
      LabelID105(this, "LabelID105", {622, 80, 3, 13}),
      LabelID106(this, "LabelID106", {622, 96, 3, 13}),
      commandLine_(std::move(commandLine)) {
    SmallBox.setVisible(false);
    BigBox.setVisible(false);
    ErrorInfo.readOnly = true;
    ErrorInfo.border = false;
    CloseButton.isDefault = true;
    CloseButton.isCancel = true;
    CloseButton.modalResult = 2;
    InfoButton.setKey('i');
    TLabel* ids[] = {&LabelID101, &LabelID102, &LabelID103, &LabelID104, &LabelID105, &LabelID106};
    for (int i = 0; i < 6; ++i) ids[i]->setTag(101 + i);

    on(TEvent::Show, [this] { FormShow(); });
    on(TEvent::Activate, [this] { FormActivate(); });
    InfoButton.on(TEvent::Click, [this] { InfoButtonClick(); });
    CloseButton.on(TEvent::Click, [this] { CloseButtonClick(); });
    onMessage(WM_STARTJOB, [this](WPARAM, LPARAM) { WMStartJob(); });
}

void TVornExeStatusDialog::FormShow() {
    hostWindow = FindWindow("Hubrik Main Window", nullptr);
    InfoButtonClick();
    PostMessage(handle(), WM_STARTJOB, 0, 0);
}

void TVornExeStatusDialog::FormActivate() {
    if (hostWindow) SetFocus(hostWindow);
}

void TVornExeStatusDialog::InfoButtonClick() {
    int frame = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
    setHeight(frame + (sizeToggle ? BigBox.height() : SmallBox.height()));
    repaint();
    sizeToggle = !sizeToggle;
}

void TVornExeStatusDialog::CloseButtonClick() { close(); }

void TVornExeStatusDialog::WMStartJob() { Run(); }

void TVornExeStatusDialog::Run() {
    result = 1;
    ReleaseToolLibraries();
    try {
        if (commandLine_.size() == 6) {
            ReadParams();
            if (P1 == "RUNCOMPILE")
                RunCompile();
            else if (P1 == "RUNSIMULATE")
                RunSimulate();
            else if (P1 == "RUNDASK")
                RunBuild();
        }
    } catch (const std::exception& e) {
        // The reason stands in the status text too, where it is seen.
        ReleaseToolLibraries();
        StatusInfo.setCaption(e.what());
        throw;
    } catch (...) {
        ReleaseToolLibraries();
        throw;
    }
    ReleaseToolLibraries();
    StatusInfo.setCaption(result == 0 ? "Success." : "Unexpected termination!");
}

// The tool directory and the two paths of our drivers (P3 the design
// source, P6 the device library) are taken relative to the start directory.
// The device name P5 is matched as the source's DEVICE item is, without
// regard to case: the library names its devices in lower case.
void TVornExeStatusDialog::ReadParams() {
    P1 = commandLine_[0];
    P2 = withSeparator(fromStartDirectory(commandLine_[1]));
    P3 = fromStartDirectory(commandLine_[2]);
    P4 = commandLine_[3];
    P5 = lower(commandLine_[4]);
    P6 = fromStartDirectory(commandLine_[5]);
}

// The texts after the first entry of the compile and simulate vectors.
void TVornExeStatusDialog::addJobTexts(DriverVector& v) const {
    v.add(P6, "the device library as a full path");
    v.add(P4, "the option letters");
    if (!P5.empty()) v.add(P5, "the device name");
    v.add(P3, "the design source as a full path");
    v.add(vornSerialText);
    v.add("");
}

void TVornExeStatusDialog::RunCompile() {
    result = 1;
    setCaption("Zentor - Compile");
    // The intermediate files lie in a directory of the job's own, current
    // while the driver runs: the tool directory is only read.
    RunDirectory run;
    DriverVector v;
    v.add(P2 + "VORNK", "the tool directory as a full path, with VORNK");
    addJobTexts(v);
    v.add(P2, "the tool directory as a full path");
    if (!v.fits()) return refuse(v);
    const int count = P5.empty() ? 4 : 5;
    HWND list = StatusListBox.handle();
    callDriver<VornkProcType>(P2 + "vornk3.dll", "VornkProc",
                              [&](VornkProcType proc) { return proc(handle(), list, list, count, v.data()); });
}

void TVornExeStatusDialog::RunSimulate() {
    result = 1;
    setCaption("Zentor - Simulate");
    RunDirectory run;
    DriverVector v;
    v.add(P5 == "virtual" ? "pirla" : "kesta");
    addJobTexts(v);
    if (!v.fits()) return refuse(v);
    const int count = P5.empty() ? 4 : 5;
    HWND list = StatusListBox.handle();
    callDriver<KestkProcType>(P2 + "KESTK.DLL", "KestkProc",
                              [&](KestkProcType proc) { return proc(list, list, count, v.data()); });
}

void TVornExeStatusDialog::RunBuild() {
    result = 1;
    RunDirectory run;
    DriverVector v;
    v.add("dask");
    v.add(P6, "the device library as a full path");
    v.add("");
    if (!P5.empty()) v.add(P5, "the device name");
    if (!v.fits()) return refuse(v);
    const int count = P5.empty() ? 3 : 4;
    callDriver<DASKProcType>(P2 + "DASK.DLL", "DASKProc",
                             [&](DASKProcType proc) { return proc(StatusListBox.handle(), count, v.data()); });
}

template <typename Entry, typename Call>
void TVornExeStatusDialog::callDriver(const std::string& library, const char* entry, Call call) {
    if (library.size() >= textBufferSize) return say("The driver library path is longer than 255 characters.");
    HMODULE module = LoadLibrary(library.c_str());
    if (!module) return say("Cannot load the driver library " + ModuleFileName(library));
    struct Unload {
        HMODULE module;
        ~Unload() { FreeLibrary(module); }
    } unload{module};
    auto proc = reinterpret_cast<Entry>(GetProcAddress(module, entry));
    if (!proc) return say(std::string("The driver library ") + ModuleFileName(library) + " has no entry " + entry);
    result = call(proc);
}

void TVornExeStatusDialog::refuse(const DriverVector& v) {
    say("A parameter is longer than 255 characters (" + v.refusal() + "); nothing was run.");
}

void TVornExeStatusDialog::say(const std::string& line) {
    HWND list = StatusListBox.handle();
    LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void TVornExeStatusDialog::ReleaseToolLibraries() {
    for (const char* name : toolLibraries) ReleaseToolLibrary(name);
}

void TVornExeStatusDialog::ReleaseToolLibrary(const char* name) {
    for (int i = 0; i < maxUnloads; ++i) {
        HMODULE module = GetModuleHandle(name);
        if (!module) break;
        FreeLibrary(module);
    }
}

bool vornExeKnownCommandLine(const std::vector<std::string>& commandLine) {
    if (commandLine.size() != 6) return false;
    const std::string& mode = commandLine[0];
    return mode == "RUNCOMPILE" || mode == "RUNSIMULATE" || mode == "RUNDASK";
}

int vornExeMain(const std::vector<std::string>& commandLine, TFormView& view, FILE* out) {
    TVornExeStatusDialog dialog(commandLine);
    runForm(dialog, view);
    const std::string& status = dialog.StatusInfo.caption();
    if (!view.interactive()) {
        std::fprintf(out, "%s\n", status.c_str());
        std::fflush(out);
    }
    return status == "Success." ? 0 : 1;
}
