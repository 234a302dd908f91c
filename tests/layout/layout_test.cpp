// The layout of the tree, read from the sources: which file includes which.
// Each pass folder reaches only its own files, shell/ and platform/; in a
// pass split into stage subfolders (tests/layout/stages.txt) a file includes
// files of its own or an earlier stage only, never the pass's entry (the
// files directly in its folder); and the tests of such a pass sit in folders
// named as its stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

// The pass folders the check walks; a resolved include whose first path part is one of these,
// other than the including file's own pass, is a fault, while shell/, platform/ and any other top
// folder are allowed.
const std::vector<std::string> passes = {"parser", "expander", "minimizer", "fusemap", "simulator"};
// Rank given to entry files, set above any stage index so that entry files may include every stage
// of their pass.
constexpr int entryRank = 1 << 20;

// Pass name to its stages, earliest first, from the stages file.
std::map<std::string, std::vector<std::string>> readStages(const fs::path& file) {
    std::map<std::string, std::vector<std::string>> stages;
    std::istringstream in(readFile(file));
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#' are skipped; on other lines the first word is
        // the pass and the rest are its stages in order, and a pass listed twice gets the second
        // list appended.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string pass, stage;
        words >> pass;
        while (words >> stage) stages[pass].push_back(stage);
    }
    return stages;
}

bool isSource(const fs::path& p) { return p.extension() == ".cpp" || p.extension() == ".h"; }

std::vector<std::string> quotedIncludes(const fs::path& file) {
    // Only quoted includes are matched, so angle-bracket headers such as <vector> never count;
    // spaces are allowed before and after the '#'.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> names;
    std::istringstream in(readFile(file));
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, include)) names.push_back(m[1]);
    return names;
}

// Every fault of the tree under root, one line each.
std::vector<std::string> layoutFaults(const fs::path& root, const fs::path& stagesFile) {
    const auto stages = readStages(stagesFile);
    std::vector<std::string> faults;
    // Fault text uses forward-slash paths relative to root, so the expected strings are the same
    // on every platform.
    auto rel = [&](const fs::path& p) { return fs::relative(p, root).generic_string(); };
    for (const std::string& pass : passes) {
        const fs::path home = root / pass;
        if (!fs::is_directory(home)) continue;
        const auto found = stages.find(pass);
        // A pass missing from the stages file gets an empty order, so each of its subfolders is
        // reported and the files inside them rank -1.
        const std::vector<std::string> order = found == stages.end() ? std::vector<std::string>{} : found->second;
        // The rank of a file of this pass: its stage's place, or the entry's.
        auto rankOf = [&](const fs::path& file) {
            const fs::path inside = fs::relative(file, home);
            // A path with a single part sits directly in the pass folder and is entry; otherwise
            // its first folder picks the stage, e.g. "road/vcread.h" with order {road, writers}
            // ranks 0.
            if (++inside.begin() == inside.end()) return entryRank;
            const auto at = std::find(order.begin(), order.end(), inside.begin()->string());
            return at == order.end() ? -1 : int(at - order.begin());
        };
        for (const auto& e : fs::directory_iterator(home))
            if (e.is_directory() && std::find(order.begin(), order.end(), e.path().filename()) == order.end())
                faults.push_back(rel(e.path()) + "/ is not a stage of " + pass);
        for (const auto& e : fs::recursive_directory_iterator(home)) {
            if (!e.is_regular_file() || !isSource(e.path())) continue;
            const int own = rankOf(e.path());
            // Files in folders that are not stages are skipped, so one bad folder gives one fault,
            // not one per include.
            if (own < 0) continue;  // reported with its folder
            for (const std::string& name : quotedIncludes(e.path())) {
                // Tried in this order and the first existing file wins: the including file's
                // folder, the pass folder, shell/, then platform/. In the test, "errors.h" from
                // fusemap/road/vcread.h resolves to shell/errors.h and "window.h" to
                // platform/window.h.
                const fs::path candidates[] = {e.path().parent_path() / name, home / name, root / "shell" / name,
                                               root / "platform" / name};
                fs::path target;
                for (const fs::path& c : candidates)
                    if (fs::is_regular_file(c)) {
                        // weakly_canonical folds "..", so "../../parser/lexer.h" from
                        // fusemap/writers/ lands in parser/ and is caught by the top-folder test
                        // below.
                        target = fs::weakly_canonical(c);
                        break;
                    }
                const std::string what = rel(e.path()) + " includes \"" + name + "\"";
                // An unresolved name is a fault only if a file of that name sits at the top of
                // another pass, as "lexer.h" from blif.cpp matches parser/lexer.h; otherwise it is
                // ignored.
                if (target.empty()) {
                    for (const std::string& other : passes)
                        if (other != pass && fs::is_regular_file(root / other / name))
                            faults.push_back(what + ", a file of " + other);
                    continue;
                }
                const std::string to = rel(target);
                // First part of the target path; a path with no '/' gives the whole string.
                const std::string top = to.substr(0, to.find('/'));
                if (top != pass) {
                    if (std::find(passes.begin(), passes.end(), top) != passes.end())
                        faults.push_back(what + ", a file of " + top);
                    continue;
                }
                // Rank comparison: vcread.cpp in road (0) including writers/blif.h (1) is a later
                // stage, while blif.h including road/vcread.h is allowed. The entry test comes
                // first so a stage file including an entry header, whose rank is always higher,
                // gets the more specific message.
                const int theirs = rankOf(target);
                if (theirs == entryRank && own != entryRank)
                    faults.push_back(what + ", a file of the pass's entry");
                else if (theirs > own)
                    faults.push_back(what + ", a file of a later stage");
            }
        }
        // Tests of a split pass sit in folders named as its stages.
        const fs::path tests = root / "tests" / pass;
        // Only split passes with a tests folder are checked here.
        if (order.empty() || !fs::is_directory(tests)) continue;
        for (const auto& e : fs::directory_iterator(tests)) {
            // Folders named as stages are skipped; files directly in the tests folder are never
            // looked at.
            if (!e.is_directory() || std::find(order.begin(), order.end(), e.path().filename()) != order.end())
                continue;
            // A folder is reported once, at its first .cpp found, and only if it holds one, so
            // tests/fusemap/data with just x.txt passes.
            for (const auto& f : fs::recursive_directory_iterator(e.path()))
                if (f.path().extension() == ".cpp") {
                    faults.push_back(rel(f.path()) + " is a test outside the stage folders of " + pass);
                    break;
                }
        }
    }
    return faults;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

TEST(Layout, EveryIncludeRunsToAnEarlierStageOrTheShell) {
    const fs::path root = SOURCE_DIR;
    // Joining the list makes a failure print every fault at once.
    EXPECT_EQ(joined(layoutFaults(root, root / "tests/layout/stages.txt")), "");
}

// A small tree with one fault of each kind, and files that break no rule.
TEST(Layout, TheCheckFindsEachKindOfFault) {
    TempDir work;
    const fs::path root = work.path();
    // Besides one fault of each kind, this tree holds allowed cases: the entry driver.cpp
    // including stage files, blif.h including an earlier stage, a quoted include resolved through
    // shell/ and platform/, and a data folder holding no test.
    const std::pair<const char*, const char*> files[] = {
        {"shell/errors.h", ""},
        {"platform/window.h", ""},
        {"parser/lexer.h", ""},
        {"fusemap/driver.cpp", "#include \"writers/blif.h\"\n#include \"road/vcread.h\"\n#include \"driver.h\"\n"},
        {"fusemap/driver.h", ""},
        {"fusemap/road/vcread.h", "#include \"errors.h\"\n#include \"window.h\"\n#include <vector>\n"},
        {"fusemap/road/vcread.cpp", "#include \"vcread.h\"\n#include \"writers/blif.h\"\n"},
        {"fusemap/writers/blif.h", "#include \"road/vcread.h\"\n"},
        {"fusemap/writers/blif.cpp", "#include \"blif.h\"\n#include \"driver.h\"\n#include \"lexer.h\"\n"},
        {"fusemap/writers/edif.cpp", "#include \"../../parser/lexer.h\"\n"},
        {"fusemap/spare/x.cpp", ""},
        {"tests/fusemap/writers/blif_test.cpp", ""},
        {"tests/fusemap/data/x.txt", ""},
        {"tests/fusemap/old/vc_test.cpp", ""},
    };
    for (const auto& [name, text] : files) {
        fs::create_directories((root / name).parent_path());
        writeFile(root / name, text);
    }
    writeFile(root / "stages.txt", "# pass and its stages\nfusemap road writers\n");
    std::vector<std::string> faults = layoutFaults(root, root / "stages.txt");
    // Directory iteration order is unspecified, so the faults are sorted before comparison.
    std::sort(faults.begin(), faults.end());
    EXPECT_EQ(joined(faults),
              "fusemap/road/vcread.cpp includes \"writers/blif.h\", a file of a later stage\n"
              "fusemap/spare/ is not a stage of fusemap\n"
              "fusemap/writers/blif.cpp includes \"driver.h\", a file of the pass's entry\n"
              "fusemap/writers/blif.cpp includes \"lexer.h\", a file of parser\n"
              "fusemap/writers/edif.cpp includes \"../../parser/lexer.h\", a file of parser\n"
              "tests/fusemap/old/vc_test.cpp is a test outside the stage folders of fusemap\n");
}

}  // namespace
