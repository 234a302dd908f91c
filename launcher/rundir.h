// The run's own directory: the current directory of a job while its driver
// runs, where the passes hand their work on (VA<id> ... VL<id>, the fitter
// command file), so that the tool directory is only read. Made under TMPDIR
// (/tmp when unset or empty) as "vornrun<pid>-XXXXXX", mode 0700, and
// removed with everything in it when the job ends, by a signal too.
#pragma once

#include <string>

constexpr const char* runDirStem = "vornrun";

// The directory the run directories are made in: TMPDIR, or /tmp.
std::string runDirBase();

// Removes from base every directory named runDirStem + "<pid>-<six>" of
// this user whose process no longer exists (the run was killed, kill -9 or
// a crash), with the regular files in it. Anything else stays: another
// user's, a live process's (this one's too), a link, a directory that holds
// more than files.
void runDirSweep(const std::string& base);

class RunDirectory {
public:
    // Sweeps the base, makes the directory and makes it current; a failure
    // throws std::runtime_error naming the base and the reason.
    RunDirectory();
    // Removes the directory and what lies in it; the directory that was
    // current before becomes current again.
    ~RunDirectory();
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int before_ = -1;  // the directory current before, held open
};
