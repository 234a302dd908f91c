// Settings in the ini file, backup names and the backup round.
#include "settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "hostreq.h"
#include "iniutil.h"
#include "message.h"
#include "server.h"

namespace {

struct BackupState {
    int minuteCounter = 0;
};

// A function-local static is made on its first use, so it exists however early the library's start
// calls in.
BackupState& state() {
    static BackupState s;
    return s;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The file's modification time in nanoseconds; false when it does not exist.
bool fileAge(const std::string& path, long long* age) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    *age = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

// The same file: the same name, or the same file on disk.
bool sameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    struct stat sa, sb;
    // Comparing device and inode also catches two spellings of one path, or a link to the
    // document.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

std::string HostProgramFolder() {
    char path[PATH_MAX];
    // readlink writes no terminator, so the string is built from the length n. A failed read gives
    // "./", and "/opt/h/bin/host" gives "/opt/h/bin/".
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    std::string p(path, static_cast<std::size_t>(n));
    return p.substr(0, p.find_last_of('/') + 1);
}

int& BrimstowMinuteCounter() { return state().minuteCounter; }

void TBrimstowSettings::Load() {
    // The ini helper's current file is kept and restored, so its other users stay on their own
    // file. Each read falls back to the field's present value.
    std::string kept = IniGetFile();
    IniSetFile(brimstowIniFile);
    BackupDirectory = IniReadString(brimstowSection, "BackupDirectory", BackupDirectory);
    NumberOfBackupFiles = IniReadWord(brimstowSection, "NumberOfBackupFiles", NumberOfBackupFiles);
    BackUpInterval = IniReadInteger(brimstowSection, "BackUpInterval", BackUpInterval);
    SetSaveOn = IniReadBool(brimstowSection, "SetSaveOn", SetSaveOn);
    CreateBackupDirectory = IniReadBool(brimstowSection, "CreateBackupDirectory", CreateBackupDirectory);
    IniSetFile(kept);
    // An empty folder falls back to the program folder, and Clamp holds the numbers read to the
    // dialog's ranges, e.g. an interval of 0 becomes 1.
    if (BackupDirectory.empty()) BackupDirectory = HostProgramFolder();
    Clamp();
}

void TBrimstowSettings::Save() const {
    std::string kept = IniGetFile();
    IniSetFile(brimstowIniFile);
    IniWriteString(brimstowSection, "BackupDirectory", BackupDirectory);
    IniWriteWord(brimstowSection, "NumberOfBackupFiles", NumberOfBackupFiles);
    IniWriteInteger(brimstowSection, "BackUpInterval", BackUpInterval);
    IniWriteBool(brimstowSection, "SetSaveOn", SetSaveOn);
    IniWriteBool(brimstowSection, "CreateBackupDirectory", CreateBackupDirectory);
    IniSetFile(kept);
}

void TBrimstowSettings::Clamp() {
    BackUpInterval = std::clamp(BackUpInterval, minBackUpInterval, maxBackUpInterval);
    NumberOfBackupFiles = std::clamp(NumberOfBackupFiles, minNumberOfBackupFiles, maxNumberOfBackupFiles);
}

std::string TBrimstowSettings::BackupName(const std::string& document, int n) const {
    std::size_t sep = document.find_last_of("/\\");
    std::string folder = sep == std::string::npos ? std::string() : document.substr(0, sep + 1);
    std::string fileName = sep == std::string::npos ? document : document.substr(sep + 1);
    if (fileName.empty()) return std::string();
    if (CreateBackupDirectory) {
        if (BackupDirectory.empty()) return std::string();
        // A backup folder replaces the document's own folder, with a separator added if it lacks
        // one.
        folder = BackupDirectory;
        if (!isSeparator(folder.back())) folder += '/';
    }
    // A name without a dot keeps its whole name as the base.
    std::size_t firstDot = fileName.find('.'), lastDot = fileName.rfind('.');
    std::string base = fileName.substr(0, firstDot);
    std::string ext = lastDot == std::string::npos ? std::string() : fileName.substr(lastDot);
    // "Demo.pcb" with n 1 gives base "Demo" and extension ".pcb", whose first two characters are
    // dropped, so "Demo.1cb". "a.tar.gz" gives "a.1z" and "notes" gives "notes.1".
    return folder + base + "." + std::to_string(n) + (ext.size() > 2 ? ext.substr(2) : std::string());
}

// Checks names 0 to 9 for the highest index that exists and the newest by time, where equal times
// go to the higher index. With no backups the answer is 0. With 3 files and 1 newest the answer is
// 2. If backups up to 5 remain from a larger count, it counts modulo 6 instead.
int TBrimstowSettings::NextIndex(const std::string& document) const {
    long long newestAge = 0;
    int newest = -1, highest = 0;
    for (int n = 0; n <= 9; ++n) {
        long long age;
        if (!fileAge(BackupName(document, n), &age)) continue;
        highest = n;
        if (age >= newestAge) {
            newestAge = age;
            newest = n;
        }
    }
    int count = std::max<int>(NumberOfBackupFiles, 1);
    if (highest < count) return (newest + 1) % count;
    return (newest + 1) % (highest + 1);
}

void TBrimstowSettings::TimedBackup() {
    // The counter is shared with the dialog, and each call is one minute. It is zeroed after a due
    // round even when saving is off or there is no module.
    int& counter = state().minuteCounter;
    ++counter;
    if (counter < BackUpInterval) return;
    TServerModule* module = ServerModule();
    if (SetSaveOn && module) {
        std::int32_t count = HostReturnDocumentCount();
        for (std::int32_t i = 0; i < count; ++i) {
            TDocumentRecord d = HostReturnDocumentDetails(i);
            std::string name = HostReturnDocumentName(d.DocumentWindow);
            if (name.empty()) continue;
            std::string backup = BackupName(name, NextIndex(name));
            // Never over the document itself, and never a name the record
            // would have to cut.
            if (backup.empty() || backup.size() >= rtmsg::shortDataSize || sameFile(backup, name)) continue;
            // The document carries the backup name only for the save request, so its server writes
            // the backup, and the document's own name is put back straight after.
            HostSetDocumentName(d.DocumentWindow, backup);
            module->RequestNumber(RouterMsg_PerformSave, d.OwningModule, "Binary", 1, d.EditorWindow);
            HostSetDocumentName(d.DocumentWindow, name);
        }
    }
    counter = 0;
}
