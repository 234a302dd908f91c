// The benchmark file lists of benchfiles.h.
#include "benchfiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

// Files whose off-set is out of reach: the yardstick's own run of them did
// not finish (a result code instead of a cube count in its table; o64 is
// 65 disjoint two-literal cubes, whose complement has 2^65 cubes).
std::set<std::string> unfinishedBenchFiles() {
    std::set<std::string> names;
    // Each row holds whitespace-separated fields keyed by set and name, joined below as "set/name"
    // to match the keys built in wideBenchFiles.
    std::istringstream table(readFile(fs::path(VORN_BENCH_PLA_DIR) / "reference-espresso.tsv"));
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string set, name, inputs, outputs, in, out, seconds;
        fields >> set >> name >> inputs >> outputs >> in >> out >> seconds;
        // rfind with position 0 is a prefix test: an "rc=" in the seconds or out column marks the
        // run as unfinished.
        if (seconds.rfind("rc=", 0) == 0 || out.rfind("rc=", 0) == 0) names.insert(set + "/" + name);
    }
    return names;
}

}  // namespace

std::vector<fs::path> benchFiles() {
    std::vector<fs::path> files;
    // Only these two subfolders are read; a missing one is skipped, so the lists may be empty.
    for (const char* sub : {"examples", "tlex"}) {
        fs::path dir = fs::path(VORN_BENCH_PLA_DIR) / sub;
        if (!fs::is_directory(dir)) continue;
        for (auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    // Sorted so the test parameters come in a fixed order.
    std::sort(files.begin(), files.end());
    return files;
}

PlaHead benchFileHead(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line, head;
    // The header runs up to the first line whose first non-blank character is neither '.' nor '#';
    // blank lines are kept.
    while (std::getline(in, line)) {
        size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] != '.' && line[first] != '#') break;
        head += line + "\n";
    }
    return plaHead(head);
}

std::vector<std::string> smallBenchFiles() {
    std::vector<std::string> files;
    for (const fs::path& file : benchFiles()) {
        const PlaHead head = benchFileHead(file);
        if (head.inputs <= 16 && (head.type == "fd" || head.type == "f")) files.push_back(file.string());
    }
    // An empty string stands in when no file qualifies, so the parameterised suite still gets one
    // instance, named "none" by benchTestName.
    if (files.empty()) files.push_back("");
    return files;
}

std::vector<std::string> wideBenchFiles() {
    std::vector<std::string> files;
    const std::set<std::string> unfinished = unfinishedBenchFiles();
    for (const fs::path& file : benchFiles()) {
        const PlaHead head = benchFileHead(file);
        const std::string name = file.parent_path().filename().string() + "/" + file.filename().string();
        // Wide files exclude those listed as unfinished in the table; the small list applies no
        // such filter.
        if (head.inputs > 16 && (head.type == "fd" || head.type == "f") && !unfinished.count(name))
            files.push_back(file.string());
    }
    if (files.empty()) files.push_back("");
    return files;
}

std::string benchTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.empty() ? "none"
                                          : fs::path(info.param).parent_path().filename().string() + "_" +
                                                fs::path(info.param).filename().string();
    // Test names allow only letters, digits and '_', so e.g. "tlex/a-b.pla" becomes
    // "tlex_a_b_pla".
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}
