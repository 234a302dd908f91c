// The listing stream: created by pass A, appended to by the later passes;
// messages are copied into it while it is open.
#include "listing.h"

#include "errors.h"
#include "files.h"
#include "pass.h"

namespace {
struct ListingState {
    std::string name;
};
ListingState lst;
}  // namespace

FILE* lstOpenListing(const std::string& path, bool append) {
    FILE* f = fileOpen(path, append ? "a" : "w");
    if (!f) return nullptr;
    lst.name = path;
    errSetListing(f);
    if (thePass.kind != PassKind::A && thePass.kind != PassKind::Sim) errSetQFile(path);
    return f;
}

const std::string& lstName() { return lst.name; }
void lstReset() { lst.name.clear(); }
