// jedutil of Debian's mame-tools as an independent judge of JEDEC files:
// installed when missing (as root), its decode of a file returned whole.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "testfiles.h"
#include "toolcheck.h"

struct JedutilView {
    int status = -1;
    std::string out, err;
};

inline bool jedutilPresent() {
    static const bool present = toolPresent("jedutil", "mame-tools");
    return present;
}

// `jedutil -view FILE PART`; its standard streams go to files beside FILE.
inline JedutilView jedutilView(const std::string& file, const std::string& part) {
    JedutilView v;
    const std::string out = file + ".out", err = file + ".err";
    const std::string cmd = "jedutil -view '" + file + "' " + part + " >'" + out + "' 2>'" + err + "'";
    const int rc = std::system(cmd.c_str());
    v.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    v.out = readFile(out);
    v.err = readFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return v;
}

// The lines of the decode's "Equations:" part up to its next heading, with
// blank lines, leading blanks and outputs without terms left out.
inline std::string jedutilEquations(const std::string& view) {
    size_t p = view.find("Equations:");
    if (p == std::string::npos) return "";
    std::string eq, line, skipped;
    for (size_t i = view.find('\n', p) + 1; i < view.size(); ++i) {
        if (view[i] != '\n') {
            if (line.empty() && view.compare(i, 11, "Synchronous") == 0) break;
            if (line.empty() && view.compare(i, 12, "Asynchronous") == 0) break;
            if (!line.empty() || view[i] != ' ') line += view[i];
            continue;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty() && line.back() == '=') {
            // "name :=" or "name.oe =": no terms; its enable goes with it
            size_t from = line[0] == '/' ? 1 : 0;
            skipped = line.substr(from, line.find_first_of(" .") - from) + ".oe ";
        } else if (!line.empty() && (skipped.empty() || line.compare(0, skipped.size(), skipped) != 0)) {
            eq += line + "\n";
        }
        line.clear();
    }
    return eq;
}

// The pins of the decode's "Inputs:" line: those the part leaves undriven
// for the board to drive.
inline std::set<int> jedutilInputs(const std::string& view) {
    std::set<int> pins;
    size_t p = view.find("Inputs:");
    if (p == std::string::npos) return pins;
    p = view.find_first_of("0123456789", p);
    if (p == std::string::npos) return pins;
    std::istringstream line(view.substr(p, view.find('\n', p) - p));
    for (std::string pin; std::getline(line, pin, ',');) pins.insert(std::stoi(pin));
    return pins;
}
