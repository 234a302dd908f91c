// The files of a run: its inputs opened as regular files only, the
// temporaries made under names of the run's own, and the outputs that an
// interrupt removes.
#pragma once

#include <cstdio>
#include <string>

// The simulation input and the absolute file are read whole or in parts
// with 32-bit positions; anything larger is no file of a design.
constexpr long long runInputLimit = 1LL << 26;     // .si: 64 MiB
constexpr long long runAbsoluteLimit = 1LL << 28;  // .abs: 256 MiB
constexpr long long runJedecLimit = 1LL << 26;     // .jed, read whole: 64 MiB

// What tells one state of a file from another: its device and inode, its
// size and the times its contents and its entry last changed. Equal
// identities: the file is the one that was read, unchanged.
struct RunFileId {
    unsigned long long dev = 0, ino = 0;
    long long size = 0;
    long long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
    bool operator==(const RunFileId&) const = default;
};
// The identity of the file a name leads to; false when there is none.
bool runFileIdOf(const std::string& name, RunFileId* id);

// Opens an input for reading without waiting for a writer (a FIFO): only a
// regular file of at most limit bytes. Cannot be opened: fatal 1 with its
// name; not a regular file: fatal 1 with the name and "(not a regular
// file)"; larger: fatal 23 with the name and "(larger than N bytes)". The
// stream is none of the pass's streams: the caller closes it. id, when
// given, receives the identity of the file opened.
FILE* runOpenInput(const std::string& name, long long limit, RunFileId* id = nullptr);
// The bytes of a regular file of at most limit bytes, never waiting on a
// FIFO; false, with no message, for anything else or a failed read.
bool runReadRegular(const std::string& name, long long limit, std::string* bytes);

// A new file dir + stem + tag + ext, where the tag ("<process id>-<n>")
// makes the name the run's own: created exclusively, never through a link;
// *name receives it (or, when none could be taken, the last name tried and
// the result is none). Binary, or with text set a text stream (every
// newline written as CR LF); the caller closes it (std::fclose).
FILE* runCreateUnique(const std::string& dir, const std::string& stem, const std::string& ext, std::string* name,
                      bool text = false);

// While a run lasts SIGINT, SIGTERM and SIGHUP remove the guarded files,
// then end the process as the signal does (through the handler it had
// before). A signal the caller ignores stays ignored.
void runGuardSignals();
void runReleaseSignals();  // the earlier handlers back; nothing guarded
void runReset();           // nothing guarded
// Guards a file the run is writing; the slot for runUnguard, or -1 (no
// slot free, or a name too long to keep).
int runGuard(const std::string& name);
void runUnguard(int& slot);  // slot becomes -1
