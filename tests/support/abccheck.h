// berkeley-abc as an independent judge of PLA files: installed when missing
// (as root); two PLA files compared by its combinational equivalence check.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testfiles.h"
#include "toolcheck.h"

inline bool abcPresent() {
    static const bool present = toolPresent("berkeley-abc", "berkeley-abc");
    return present;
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
