// Calls pass A as the compile driver would: vorna3 loaded with dlopen, the
// preprocessed source written to VA<id> in a temporary directory that is the
// current directory, the listing and the messages read back.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "passlibrary.h"
#include "window.h"
#include "testfiles.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class PassA : public PassLibraryTest {
protected:
    void SetUp() override { load(VORNA3_PATH, "VornaProc", "vorn-passa"); }

    // The source as VA<id> for the job id 123456 (pass A makes it 023456).
    static constexpr const char* vaName = "VA023456";
    static constexpr const char* vbName = "VB023456";
    void writeSource(const std::string& text, bool crlf = false) {
        std::string out;
        for (char c : text) {
            if (c == '\n' && crlf) out += '\r';
            out += c;
        }
        std::ofstream(vaName, std::ios::binary) << out;
    }

    // Calls VornaProc with the slots the compile driver fills.
    int run(const std::string& options, const std::string& device = "p22v10", std::string jobId = "123456",
            const std::string& modeFlag = "0") {
        job = jobId;
        return callFresh(entry, {"VORNA", dir.string() + "/", libPath, job, device, source(), options, "serial", modeFlag});
    }

    std::string source() const { return (dir / "design.pld").string(); }
    fs::path listingPath() const { return dir / "design.lst"; }

    // The listing with its line ends as written and the creation time
    // replaced by "<date>".
    std::string listing() const {
        static const std::regex date("Created [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}");
        return std::regex_replace(readFile(listingPath()), date, "Created <date>");
    }
    // The listing as lines (CR LF taken off).
    Lines listingLines() const {
        Lines out;
        std::string text = listing(), line;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            if (text[i] == '\n') {
                out.push_back(line);
                line.clear();
            } else {
                line += text[i];
            }
        }
        if (!line.empty()) out.push_back(line);
        return out;
    }
    // Only the numbered source lines and the message lines of the listing.
    Lines listingBody() const {
        Lines out;
        for (const std::string& l : listingLines()) {
            if (l.rfind("LISTING FOR", 0) == 0 || l.rfind("Created", 0) == 0 || l.empty() || l == "\f") continue;
            out.push_back(l);
        }
        return out;
    }

    // The warning of a source without header items (sources of the reader's
    // tests have none).
    static constexpr const char* noHeader = "[0022va] Please note: missing header item(s)";
    static Lines without(Lines lines, const std::string& drop) {
        std::erase(lines, drop);
        return lines;
    }

    std::string libPath = VORN_LIBRARY_PATH;
    std::string job;
};
