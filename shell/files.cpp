// Streams opened by the pass, noted so that they can all be closed at once.
#include "files.h"

#include <algorithm>
#include <vector>

#include "textfile.h"

namespace {
struct FileState {
    std::vector<FILE*> open;
};
FileState files;
}  // namespace

FILE* fileOpen(const std::string& path, const char* mode) {
    FILE* f = OpenTextFile(path.c_str(), mode);
    if (f) files.open.push_back(f);
    return f;
}

int fileClose(FILE* stream) {
    auto it = std::find(files.open.begin(), files.open.end(), stream);
    if (it == files.open.end()) return EOF;
    files.open.erase(it);
    return std::fclose(stream);
}

void fileCloseAll() {
    std::vector<FILE*> open;
    open.swap(files.open);
    for (FILE* f : open) std::fclose(f);
}

bool fileIsOpen(FILE* stream) {
    return std::find(files.open.begin(), files.open.end(), stream) != files.open.end();
}
