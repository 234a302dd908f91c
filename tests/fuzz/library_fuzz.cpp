// Fuzz target of the device library reader: every input is a library file,
// opened, searched for each bundled part name and loaded, the way every
// pass reads its device. A bad file must be refused, never read past.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "library.h"
#include "pass.h"

namespace {
const char* const messages[] = {"program error:  "};
std::string path;
}  // namespace

PassInfo thePass = {PassKind::B, "vb", messages, 1, 0, 0, "FUZZ", nullptr, nullptr, nullptr};
int passMain(int, char**) { return 0; }
void passReset() {}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    path = (std::filesystem::temp_directory_path() / ("vorn-libfuzz-" + std::to_string(::getpid()))).string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const char* name : {"p16l8", "p22v10", "G22V10", ""}) {
        LibraryContext ctx;
        if (libOpen(libReaderInterface(), path.c_str(), ctx) != 0) return 0;
        if (libReadHeader(ctx) && libFindDevice(name, ctx)) libReadDevice(ctx);
        libClose(ctx);
    }
    std::remove(path.c_str());
    return 0;
}
