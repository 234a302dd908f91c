// The user's pages against the program. Every fenced block marked `pld NAME`
// in the README and docs/ is a design that compiles through the launcher
// (`fails=CODE`: fails with that message), every block `si NAME` a
// simulation input that runs without a failed vector against the design of
// its base name; docs/messages.md lists every message of every table.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "launch.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

struct Block {
    std::string page, kind, name, attrs, text;
    int line;
};

// The blocks of the pages whose fence says pld or si and a file name.
std::vector<Block> pageBlocks() {
    std::vector<Block> blocks;
    const fs::path root = SOURCE_DIR;
    std::vector<fs::path> pages = {root / "README.md"};
    for (auto& e : fs::directory_iterator(root / "docs"))
        if (e.path().extension() == ".md") pages.push_back(e.path());
    const std::regex fence(R"(^```(pld|si) (\S+)(.*)$)");
    for (const fs::path& page : pages) {
        std::istringstream in(readFile(page));
        std::string line;
        int number = 0;
        Block* open = nullptr;
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (open) {
                if (line.rfind("```", 0) == 0) open = nullptr;
                else open->text += line + "\n";
            } else if (std::regex_match(line, m, fence)) {
                blocks.push_back({page.filename().string(), m[1], m[2], m[3], "", number});
                open = &blocks.back();
            }
        }
        EXPECT_EQ(open, nullptr) << page << ": a block is not closed";
    }
    return blocks;
}

std::string attr(const Block& b, const std::string& key) {
    std::smatch m;
    const std::regex re(key + "=(\\S+)");
    return std::regex_search(b.attrs, m, re) ? m[1].str() : "";
}

TEST(Pages, EveryDesignCompilesAndEverySimulationRuns) {
    const std::vector<Block> blocks = pageBlocks();
    ASSERT_GE(blocks.size(), 10u);
    TempDir work;
    const fs::path dir = work.path();
    const fs::path tools = copyToolDir(dir);
    // One directory for every page: a name given twice must be one text.
    std::map<std::string, const Block*> files;
    for (const Block& b : blocks) {
        auto [at, fresh] = files.emplace(b.name, &b);
        if (!fresh) {
            EXPECT_EQ(at->second->text, b.text) << b.page << ":" << b.line << " " << b.name << " differs from "
                                                << at->second->page << ":" << at->second->line;
            continue;
        }
        writeFile(dir / b.name, b.text);
    }
    const std::string lib = " '" + (tools / "vorn.dl").string() + "'";
    const std::string toolArg = "'" + tools.string() + "/' ";
    std::set<std::string> compiled;
    for (const Block& b : blocks) {
        if (b.kind != "pld" || !compiled.insert(b.name).second) continue;
        const std::string opts = attr(b, "opts").empty() ? "lja" : attr(b, "opts");
        const auto run = runVornexe(dir, "RUNCOMPILE " + toolArg + "'" + (dir / b.name).string() + "' " + opts +
                                             " ''" + lib);
        const std::string where = b.page + ":" + std::to_string(b.line) + " " + b.name;
        if (const std::string code = attr(b, "fails"); !code.empty()) {
            EXPECT_EQ(run.second, 1) << where << "\n" << run.first;
            EXPECT_NE(run.first.find("[" + code + "]"), std::string::npos) << where << "\n" << run.first;
        } else {
            EXPECT_EQ(run.second, 0) << where << "\n" << run.first;
        }
    }
    for (const Block& b : blocks) {
        if (b.kind != "si") continue;
        const std::string base = fs::path(b.name).stem().string();
        ASSERT_TRUE(files.count(base + ".pld")) << b.page << ":" << b.line << " " << b.name << " has no design";
        const auto run = runVornexe(dir, "RUNSIMULATE " + toolArg + "'" + (dir / (base + ".pld")).string() + "' l ''" +
                                             lib);
        EXPECT_EQ(run.second, 0) << b.page << ":" << b.line << " " << b.name << "\n"
                                 << run.first << readFile(dir / (base + ".so"));
    }
}

// ------------------------------------------------------------------ messages

// The string literals of the array `name` in a source file, in order.
std::vector<std::string> tableTexts(const std::string& file, const std::string& name) {
    const std::string text = readFile(fs::path(SOURCE_DIR) / file);
    size_t at = text.find(name);
    at = text.find('{', at);
    const size_t end = text.find("};", at);
    std::vector<std::string> texts;
    for (size_t i = at; i < end; ++i) {
        if (text[i] == '/' && text[i + 1] == '*') {
            i = text.find("*/", i) + 1;
            continue;
        }
        if (text[i] != '"') continue;
        std::string s;
        for (++i; text[i] != '"'; ++i) s += text[i] == '\\' ? text[++i] : text[i];
        texts.push_back(s);
    }
    return texts;
}

struct Pass {
    const char* tag;
    const char* file;
    const char* array;
};
const Pass passes[] = {{"va", "parser/messages.cpp", "vaMessages"},
                       {"vb", "expander/messages.cpp", "vbMessages"},
                       {"vm", "minimizer/messages.cpp", "vmMessages"},
                       {"vc", "fusemap/road/messages.cpp", "vcMessages"},
                       {"sa", "simulator/front/messages.cpp", "saMessages"}};

// The rows "| NNNN | `text` | ..." of each section "## ... (`tag`)".
std::map<std::string, std::map<int, std::string>> pageRows() {
    std::map<std::string, std::map<int, std::string>> rows;
    std::istringstream in(readFile(fs::path(SOURCE_DIR) / "docs" / "messages.md"));
    const std::regex section(R"(^## .*\(`(\w\w)`\)\s*$)"), row(R"(^\| (\d{4}) \| `([^`]*)` \|.*)");
    std::string line, tag;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, section)) tag = m[1];
        else if (line.rfind("### ", 0) == 0) tag += "-internal";
        else if (std::regex_match(line, m, row) && !tag.empty()) rows[tag][std::stoi(m[1])] = m[2];
    }
    return rows;
}

TEST(Pages, TheMessagePageListsEveryMessageOfEveryTable) {
    auto rows = pageRows();
    for (const Pass& p : passes) {
        const std::vector<std::string> table = tableTexts(p.file, p.array);
        ASSERT_GT(table.size(), 10u) << p.file;
        std::map<int, std::string>& page = rows[p.tag];
        for (int code = 1; code < int(table.size()); ++code) {
            if (table[code].empty()) continue;
            char id[16];
            std::snprintf(id, sizeof id, "[%04d%s]", code, p.tag);
            auto found = page.find(code);
            if (found == page.end())
                ADD_FAILURE() << "docs/messages.md lacks " << id << " \"" << table[code] << "\" (" << p.file << ")";
            else if (found->second != table[code])
                ADD_FAILURE() << "docs/messages.md has " << id << " as \"" << found->second << "\", the table as \""
                              << table[code] << "\" (" << p.file << ")";
        }
        for (const auto& [code, text] : page)
            if (code >= int(table.size()) || table[code].empty())
                ADD_FAILURE() << "docs/messages.md lists code " << code << " of " << p.tag << " (\"" << text
                              << "\"), which " << p.file << " does not have";
    }
}

// Pass M's internal codes each with the text it prints after "program error:  ".
TEST(Pages, TheMessagePageListsPassMsInternalCodes) {
    const std::string source = readFile(fs::path(SOURCE_DIR) / "minimizer" / "messages.cpp");
    const std::regex entry(R"re(\{(\d+), "([^"]*)", (true|false)\})re");
    std::map<int, std::string> table;
    for (std::sregex_iterator i(source.begin(), source.end(), entry), e; i != e; ++i)
        table[std::stoi((*i)[1])] = "program error:  " + (*i)[2].str();
    ASSERT_GT(table.size(), 10u);
    std::map<int, std::string> page;
    std::istringstream in(readFile(fs::path(SOURCE_DIR) / "docs" / "messages.md"));
    const std::regex row(R"(^\| (\d{4}) \| `([^`]*)` \|\s*$)");
    std::string line;
    for (std::smatch m; std::getline(in, line);)
        if (std::regex_match(line, m, row) && std::stoi(m[1]) >= 1000) page[std::stoi(m[1])] = m[2];
    for (const auto& [code, text] : table) {
        auto found = page.find(code);
        if (found == page.end()) ADD_FAILURE() << "docs/messages.md lacks [" << code << "vm] \"" << text << "\"";
        else EXPECT_EQ(found->second, text) << "[" << code << "vm]";
    }
    for (const auto& [code, text] : page)
        EXPECT_TRUE(table.count(code)) << "docs/messages.md lists [" << code << "vm], which the table does not have";
}

// The shared library loader raises the load failures of every pass with the
// pass's own codes: each of them must stand in that pass's section.
TEST(Pages, TheMessagePageListsTheSharedLoadersCodes) {
    const std::string source = readFile(fs::path(SOURCE_DIR) / "shell" / "library.cpp");
    const std::regex codes(R"(static const LoadCodes (\w+)\{([-\d, ]+),)");
    const std::map<std::string, std::string> tags = {{"a", "va"}, {"b", "vb"}, {"m", "vm"}, {"c", "vc"}, {"sim", "sa"}};
    auto rows = pageRows();
    int seen = 0;
    for (std::sregex_iterator i(source.begin(), source.end(), codes), e; i != e; ++i, ++seen) {
        const std::string tag = tags.at((*i)[1]);
        std::istringstream list((*i)[2].str());
        for (std::string item; std::getline(list, item, ',');) {
            const int code = std::stoi(item);
            if (code > 0 && code < 1000)
                EXPECT_TRUE(rows[tag].count(code)) << "docs/messages.md lacks [" << code << tag
                                                   << "], raised by the library loader (shell/library.cpp)";
        }
    }
    EXPECT_EQ(seen, 5);
}

// ------------------------------------------------------------------ devices

// The device table of devices/README.md names every bundled device with the
// fuse count of its description ("none" for a device without fuses).
TEST(Pages, TheDeviceTableNamesEveryBundledDeviceWithItsFuseCount) {
    std::map<std::string, std::string> fuses, like;
    const std::regex head(R"(^device:\s+(\S+)(\s+like\s+(\S+))?)"), count(R"(^\s+nfuses\s+(\d+))");
    for (auto& e : fs::directory_iterator(fs::path(SOURCE_DIR) / "devices")) {
        if (e.path().extension() != ".dev" || e.path().filename() == "library.dev") continue;
        std::istringstream in(readFile(e.path()));
        std::string line, device;
        for (std::smatch m; std::getline(in, line);) {
            if (std::regex_search(line, m, head)) {
                device = m[1];
                fuses[device];
                if (m[3].matched) like[device] = m[3];
            } else if (!device.empty() && std::regex_search(line, m, count)) {
                fuses[device] = m[1];
            }
        }
    }
    ASSERT_GE(fuses.size(), 5u);
    for (auto& [device, n] : fuses)
        if (n.empty() && like.count(device)) n = fuses[like[device]];
    std::map<std::string, std::string> page;
    std::istringstream in(readFile(fs::path(SOURCE_DIR) / "devices" / "README.md"));
    const std::regex row(R"(^\| `([a-z0-9-]+)` \| [^|]* \| ([^|]*) \|)");
    std::string line;
    for (std::smatch m; std::getline(in, line);)
        if (std::regex_search(line, m, row)) page[m[1]] = m[2];
    for (const auto& [device, n] : fuses) {
        auto found = page.find(device);
        if (found == page.end()) ADD_FAILURE() << "devices/README.md has no row for the bundled device " << device;
        else EXPECT_EQ(found->second, n.empty() || n == "0" ? "none" : n) << device;
    }
    for (const auto& [device, n] : page)
        EXPECT_TRUE(fuses.count(device)) << "devices/README.md lists " << device << ", which devices/ does not describe";
}

}  // namespace
