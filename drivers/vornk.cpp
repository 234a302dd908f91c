// Stand-in compile driver vornk3: writes the preprocessed source VA<id> (the
// source as it is) into the current directory and runs the passes A, B, M
// and C of the tool directory on it, stopping at the first that fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jobid.h"
#include "passcall.h"

namespace {

struct Pass {
    const char* library;
    const char* entry;
};
constexpr Pass passes[] = {
    {"VORNA3.DLL", "VornaProc"}, {"VORNB3.DLL", "VornbProc"}, {"VORNM3.DLL", "VornmProc"}, {"VORNC3.DLL", "VorncProc"}};

enum class Read { ok, failed, notRegular };

// The design source, which must be a regular file: a device, a FIFO or a
// directory would be copied without end or not at all. Opened without
// waiting (a FIFO), then asked what it is.
Read readSource(const std::string& path, std::string* text) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? Read::notRegular : Read::failed;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Read::notRegular;
    }
    text->clear();
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text->append(buf, static_cast<size_t>(n));
    close(fd);
    return n == 0 ? Read::ok : Read::failed;
}

bool writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// vector: P2 + "VORNK", P6, P4, [P5,] P3, serial text, mode flag, P2.
extern "C" __attribute__((visibility("default"))) int VornkProc(HWND dialog, HWND listWnd, HWND statusWnd, int count,
                                                                 char** vector) {
    DriverTexts job;
    if (!drvReadTexts(count, vector, 1, &job)) {
        drvPrint(listWnd, "The compile driver was called without its arguments");
        return 1;
    }
    const std::string toolDir = vector[count + 2];
    std::string source;
    switch (readSource(job.sourcePath, &source)) {
    case Read::ok: break;
    case Read::notRegular:
        drvPrint(listWnd, "The design source " + job.sourcePath + " is not a regular file; nothing was compiled");
        return 1;
    case Read::failed:
        drvPrint(listWnd, "Cannot read the design source " + job.sourcePath);
        return 1;
    }
    std::string id;
    int fd = jobClaim(&id);
    if (fd < 0) {
        drvPrint(listWnd, "Cannot create the preprocessed source in the current directory");
        return 1;
    }
    bool written = writeAll(fd, source);
    written = close(fd) == 0 && written;
    int result = 1;
    if (!written) {
        drvPrint(listWnd, "Cannot write the preprocessed source VA" + id);
    } else {
        std::vector<std::string> args = {vector[0],      toolDir,     job.libPath,     id,           job.device,
                                         job.sourcePath, job.options, job.serialText, job.modeFlag};
        for (const Pass& pass : passes) {
            result = drvRunPass(listWnd, statusWnd, toolDir + pass.library, pass.entry, args);
            if (result != 0) break;
        }
    }
    jobRelease(id);
    return result;
}
