// The listing <base>.lst of a compile. The passes write it into the job's
// own copy VL<id> beside the job's other files (the current directory):
// pass A creates the copy, each later pass appends to it. Whenever a pass
// closes it, the whole copy is published under the listing's name, written
// beside it and renamed over it, so that a link under the name is replaced,
// never written through, and compiles of one design at once each leave the
// listing of one run. A pass called without the job's copy (alone, or
// after a pass that wrote no listing) starts it from the listing as it
// stands.
#include "listing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "errors.h"
#include "files.h"
#include "pass.h"
#include "paths.h"

namespace {

struct ListingState {
    std::string name;       // the listing's own name
    std::string copy;       // the job's copy being written
    FILE* stream = nullptr;
    long long start = 0;    // bytes of the copy that earlier passes published
    bool unpublished = false;  // the last close could not publish the copy
};
ListingState lst;

// The job's copy: VL and the job id, as the job's other files are named.
std::string copyName() {
    char none[1] = {'\0'};
    char* id = passArg(argJobId);
    return tmpName("VLXXXXXX", id ? id : none);
}

bool isRegular(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

long long sizeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// A new copy, empty or holding the listing as it stands (a file of its own
// name; a link, a device or nothing gives an empty one).
bool startCopy(const std::string& copy, const std::string& listing, bool fromListing) {
    if (fromListing && isRegular(listing)) return fileReplaceWithCopy(listing, copy, 0);
    FILE* f = fileCreateNew(copy);
    return f && fileClose(f) == 0;
}

}  // namespace

FILE* lstOpenListing(const std::string& path, bool append) {
    lstCloseListing();
    // The listing's name must be able to take a file: not a directory,
    // in a directory there and writable.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (access(dir.c_str(), W_OK | X_OK) != 0) return nullptr;
    const std::string copy = copyName();
    const bool going = append && isRegular(copy);
    if (!going && !startCopy(copy, path, append)) return nullptr;
    FILE* f = fileOpen(copy, "a");
    if (!f) return nullptr;
    lst.name = path;
    lst.copy = copy;
    lst.stream = f;
    lst.start = going ? sizeOf(copy) : 0;
    lst.unpublished = false;
    errSetListing(f);
    if (thePass.kind != PassKind::A && thePass.kind != PassKind::Sim) errSetQFile(path);
    return f;
}

bool lstCloseListing() {
    FILE* f = lst.stream;
    if (!f) return true;
    lst.stream = nullptr;
    if (errListing() == f) errSetListing(nullptr);
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (fileClose(f) != 0) ok = false;
    ok = ok && fileReplaceWithCopy(lst.copy, lst.name, lst.start);
    lst.unpublished = !ok;
    return ok;
}

bool lstReopenUnpublished() {
    if (lst.stream || !lst.unpublished) return false;
    return lstOpenListing(lst.name, true) != nullptr;
}

void lstDropJobCopy() {
    if (thePass.kind == PassKind::Sim) return;
    std::remove(copyName().c_str());
}

const std::string& lstName() { return lst.name; }

void lstReset() {
    // A stream of an earlier call was closed with the streams of that call.
    lst = ListingState{};
}
