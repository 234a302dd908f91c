// berkeley-abc as an independent judge of PLA files: installed when missing
// (as root); two PLA files compared by its combinational equivalence check.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testfiles.h"

inline bool abcPresent() {
    static int present = -1;
    if (present < 0) {
        auto found = [] { return std::system("command -v berkeley-abc >/dev/null 2>&1") == 0; };
        if (!found() && ::geteuid() == 0)
            std::system("(apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq berkeley-abc)"
                        " >/dev/null 2>&1");
        present = found() ? 1 : 0;
    }
    return present == 1;
}

// `read_pla` of the first file, then `cec` against the second; everything
// ABC printed. An equivalent pair prints "Networks are equivalent".
inline std::string abcCompare(const std::string& pla, const std::string& expected) {
    const std::string out = pla + ".abc";
    const std::string cmd = "berkeley-abc -c \"read_pla '" + pla + "'; cec '" + expected + "'\" >'" + out + "' 2>&1";
    std::system(cmd.c_str());
    std::string text = readFile(out);
    std::remove(out.c_str());
    return text;
}
