// A fake pass library, built once per pass (FAKE_LETTER, FAKE_ENTRY): notes
// in passes.log of the current directory what it was handed, prints a line
// into the list box, hands the temporary file on as the real pass would,
// and returns what FAKE_PASS_FAIL asks of it ("M:7": pass M returns 7).
// FAKE_PASS_BARRIER "ready:go" makes pass A write a byte to the first
// descriptor and wait for one on the second.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "window.h"

namespace {

std::string tempName(const char* kind, const char* jobId) {
    std::string id = jobId ? jobId : "";
    return kind + (id.size() > 6 ? id.substr(id.size() - 6) : id);
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void handOn(const char* from, const char* to, const char* jobId) {
    if (from) std::remove(tempName(from, jobId).c_str());
    if (to) std::ofstream(tempName(to, jobId)) << "frames\n";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int FAKE_ENTRY(HWND listWnd, HWND statusWnd, int argc, char** argv) {
    const char letter = FAKE_LETTER;
    const char* jobId = argc > 3 ? argv[3] : nullptr;
    if (const char* barrier = std::getenv("FAKE_PASS_BARRIER"); barrier && letter == 'A') {
        int ready = std::atoi(barrier), go = std::atoi(std::string(barrier).substr(std::string(barrier).find(':') + 1).c_str());
        char byte = 1;
        bool told = write(ready, &byte, 1) == 1;
        close(ready);
        if (!told || read(go, &byte, 1) != 1) return 99;
    }
    {
        std::ofstream log("passes.log", std::ios::app);
        log << letter << " argc=" << argc << " status=" << (statusWnd == listWnd ? "list" : "other") << "\n";
        for (int i = 0; i < argc && argv[i]; ++i) log << "  [" << i << "] \"" << argv[i] << "\"\n";
        if (argv[argc]) log << "  the vector is not ended by a null entry\n";
        if (letter == 'A') log << "  VA \"" << slurp(tempName("VA", jobId)) << "\"\n";
    }
    std::string line = std::string("pass ") + letter + " ran";
    SendMessage(listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    switch (letter) {
    case 'A': handOn("VA", "VB", jobId); break;
    case 'B': handOn("VB", "VM", jobId); break;
    case 'M': handOn("VM", "VC", jobId); break;
    case 'C': handOn("VC", nullptr, jobId); break;
    default: break;
    }
    if (const char* fail = std::getenv("FAKE_PASS_FAIL"); fail && fail[0] == letter && fail[1] == ':')
        return std::atoi(fail + 2);
    return 0;
}
