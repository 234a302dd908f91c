// The user's pages against the program. Every fenced block marked `pld NAME`
// in the README and docs/ is a design that compiles through the launcher
// (`fails=CODE`: fails with that message), every block `si NAME` a
// simulation input that runs without a failed vector against the design of
// its base name (`fails=CODE`: fails, its listing holding that message),
// and every `sh` block runs as written; docs/messages.md
// lists every message of every table with the kind its pass gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "abccheck.h"
#include "launch.h"
#include "testfiles.h"
#include "toolcheck.h"

namespace {

namespace fs = std::filesystem;

struct Block {
    std::string page, kind, name, attrs, text;
    int line;
};

// The blocks of the pages whose fence says pld, si or pla and a file name.
std::vector<Block> pageBlocks() {
    std::vector<Block> blocks;
    const fs::path root = SOURCE_DIR;
    std::vector<fs::path> pages = {root / "README.md"};
    for (auto& e : fs::directory_iterator(root / "docs"))
        if (e.path().extension() == ".md") pages.push_back(e.path());
    const std::regex fence(R"(^```(pld|si|pla) (\S+)(.*)$)");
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

// The pages in the order a reader meets them: the README, then docs/.
std::vector<fs::path> pagePaths() {
    const fs::path root = SOURCE_DIR;
    std::vector<fs::path> docs;
    for (auto& e : fs::directory_iterator(root / "docs"))
        if (e.path().extension() == ".md") docs.push_back(e.path());
    std::sort(docs.begin(), docs.end());
    docs.insert(docs.begin(), root / "README.md");
    return docs;
}

// The blocks whose fence is "```sh": commands a user pastes.
std::vector<Block> shellBlocks() {
    std::vector<Block> blocks;
    for (const fs::path& page : pagePaths()) {
        std::istringstream in(readFile(page));
        std::string line;
        int number = 0;
        bool open = false;
        while (std::getline(in, line)) {
            ++number;
            if (open) {
                if (line.rfind("```", 0) == 0) open = false;
                else blocks.back().text += line + "\n";
            } else if (line == "```sh") {
                blocks.push_back({page.filename().string(), "sh", "", "", "", number});
                open = true;
            }
        }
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
        const std::string where = b.page + ":" + std::to_string(b.line) + " " + b.name;
        const std::string so = readFile(dir / (base + ".so"));
        if (const std::string code = attr(b, "fails"); !code.empty()) {
            EXPECT_EQ(run.second, 1) << where << "\n" << run.first << so;
            EXPECT_NE(so.find("[" + code + "]"), std::string::npos) << where << "\n" << so;
        } else {
            EXPECT_EQ(run.second, 0) << where << "\n" << run.first << so;
        }
    }
}

// Every `pla NAME` block is the Berkeley PLA the compiler writes (option b)
// for the design of its base name, from its column comments on, and
// berkeley-abc reads it with the columns and rows its .i, .o and .p lines
// give.
TEST(Pages, ThePlaBlocksAreTheCompilersAndAbcReadsThem) {
    std::map<std::string, const Block*> designs;
    const std::vector<Block> blocks = pageBlocks();
    for (const Block& b : blocks)
        if (b.kind == "pld") designs[fs::path(b.name).stem().string()] = &b;
    TempDir work;
    const fs::path dir = work.path();
    const fs::path tools = copyToolDir(dir);
    for (const Block& b : blocks) {
        if (b.kind != "pla") continue;
        const std::string base = fs::path(b.name).stem().string(), where = b.page + ":" + std::to_string(b.line);
        ASSERT_TRUE(designs.count(base)) << where << " " << b.name << " has no design";
        const fs::path source = dir / (base + ".pld");
        writeFile(source, designs[base]->text);
        const auto run = runVornexe(dir, "RUNCOMPILE '" + tools.string() + "/' '" + source.string() + "' b '' '" +
                                             (tools / "vorn.dl").string() + "'");
        ASSERT_EQ(run.second, 0) << where << "\n" << run.first;
        const std::string pla = lfLines(readFile(dir / (base + ".pla")));
        const size_t columns = pla.find("# Inputs");
        ASSERT_NE(columns, std::string::npos) << pla;
        EXPECT_EQ(b.text, pla.substr(columns)) << where << ": the page's PLA, then the compiler's";
        if (!abcPresent()) continue;
        const fs::path page = dir / ("page-" + b.name);
        writeFile(page, b.text);
        const auto count = [&](const char* key) {
            const size_t at = b.text.find(key);
            return at == std::string::npos ? std::string("?") : b.text.substr(at + 3, b.text.find('\n', at) - at - 3);
        };
        const auto stats = runShell(dir, "berkeley-abc -c \"read_pla '" + page.string() + "'; print_stats\"");
        const std::regex line("i/o = +" + count(".i ") + "/ +" + count(".o ") + " .*cube = +" + count(".p ") + " ");
        EXPECT_TRUE(std::regex_search(stats.first, line)) << where << "\n" << stats.first;
    }
}

// Every `sh` block runs as a user pastes it, in page order, from a folder laid
// out as the pages have it: build/tools (the built tools), examples/ (a copy)
// and work/ holding the designs and simulation inputs of the pages' blocks.
// Blocks that run scripts/ are the build and test commands themselves, of
// which this test is a part.
TEST(Pages, EveryShellBlockRuns) {
    if (!toolPresent("jedutil", "mame-tools")) GTEST_SKIP() << "jedutil (mame-tools) not found";
    TempDir work;
    const fs::path dir = work.path();
    fs::create_directories(dir / "build" / "tools");
    for (auto& e : fs::directory_iterator(TOOLS_DIR))
        if (e.is_regular_file()) fs::create_symlink(e.path(), dir / "build" / "tools" / e.path().filename());
    fs::copy(fs::path(SOURCE_DIR) / "examples", dir / "examples", fs::copy_options::recursive);
    fs::create_directories(dir / "work");
    for (const Block& b : pageBlocks()) writeFile(dir / "work" / b.name, b.text);
    int ran = 0;
    for (const Block& b : shellBlocks()) {
        if (b.text.find("bash scripts/") != std::string::npos) continue;
        writeFile(dir / "block.sh", b.text);
        const auto run = runShell(dir, "bash -e block.sh");
        EXPECT_EQ(run.second, 0) << b.page << ":" << b.line << "\n" << b.text << "--\n" << run.first;
        ++ran;
    }
    EXPECT_GE(ran, 4);
    // The pages' commands write into work/ only: examples/ stays as it came.
    for (auto& e : fs::directory_iterator(dir / "examples"))
        EXPECT_TRUE(fs::exists(fs::path(SOURCE_DIR) / "examples" / e.path().filename()))
            << "a block wrote " << e.path().filename() << " into examples/";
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
    const char* dir;  // the pass's sources
};
const Pass passes[] = {{"va", "parser/messages.cpp", "vaMessages", "parser"},
                       {"vb", "expander/reader/messages.cpp", "vbMessages", "expander"},
                       {"vm", "minimizer/loop/messages.cpp", "vmMessages", "minimizer"},
                       {"vc", "fusemap/road/messages.cpp", "vcMessages", "fusemap"},
                       {"sa", "simulator/front/messages.cpp", "saMessages", "simulator"}};

struct Row {
    std::string text, kind, line;
};

// The rows "| NNNN | `text` | kind | ..." of each section "## ... (`tag`)".
std::map<std::string, std::map<int, Row>> pageRows() {
    std::map<std::string, std::map<int, Row>> rows;
    std::istringstream in(readFile(fs::path(SOURCE_DIR) / "docs" / "messages.md"));
    const std::regex section(R"(^## .*\(`(\w\w)`\)\s*$)"), row(R"(^\| (\d{4}) \| `([^`]*)` \|(?: ([^|]*) \|)?.*)");
    std::string line, tag;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, section)) tag = m[1];
        else if (line.rfind("## ", 0) == 0) tag.clear();
        else if (line.rfind("### ", 0) == 0 && !tag.empty()) tag += "-internal";
        else if (std::regex_match(line, m, row) && !tag.empty()) rows[tag][std::stoi(m[1])] = {m[2], m[3], line};
    }
    return rows;
}

TEST(Pages, TheMessagePageListsEveryMessageOfEveryTable) {
    auto rows = pageRows();
    for (const Pass& p : passes) {
        const std::vector<std::string> table = tableTexts(p.file, p.array);
        ASSERT_GT(table.size(), 10u) << p.file;
        std::map<int, Row>& page = rows[p.tag];
        for (int code = 1; code < int(table.size()); ++code) {
            if (table[code].empty()) continue;
            char id[16];
            std::snprintf(id, sizeof id, "[%04d%s]", code, p.tag);
            auto found = page.find(code);
            if (found == page.end())
                ADD_FAILURE() << "docs/messages.md lacks " << id << " \"" << table[code] << "\" (" << p.file << ")";
            else if (found->second.text != table[code])
                ADD_FAILURE() << "docs/messages.md has " << id << " as \"" << found->second.text
                              << "\", the table as \"" << table[code] << "\" (" << p.file << ")";
        }
        for (const auto& [code, row] : page)
            if (code >= int(table.size()) || table[code].empty())
                ADD_FAILURE() << "docs/messages.md lists code " << code << " of " << p.tag << " (\"" << row.text
                              << "\"), which " << p.file << " does not have";
    }
}

// Pass M's internal codes each with the text it prints after "program error:  ".
TEST(Pages, TheMessagePageListsPassMsInternalCodes) {
    const std::string source = readFile(fs::path(SOURCE_DIR) / "minimizer/loop/messages.cpp");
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

// The codes of the shared library loader's failures for each pass's tag
// (shell/library.cpp); every one of them is fatal.
std::map<std::string, std::vector<int>> loaderCodes(int* passesSeen) {
    const std::string source = readFile(fs::path(SOURCE_DIR) / "shell" / "library.cpp");
    const std::regex codes(R"(static const LoadCodes (\w+)\{([-\d, ]+),)");
    const std::map<std::string, std::string> tags = {{"a", "va"}, {"b", "vb"}, {"m", "vm"}, {"c", "vc"}, {"sim", "sa"}};
    std::map<std::string, std::vector<int>> found;
    *passesSeen = 0;
    for (std::sregex_iterator i(source.begin(), source.end(), codes), e; i != e; ++i, ++*passesSeen) {
        std::istringstream list((*i)[2].str());
        for (std::string item; std::getline(list, item, ',');)
            if (const int code = std::stoi(item); code > 0 && code < 1000) found[tags.at((*i)[1])].push_back(code);
    }
    return found;
}

// The shared library loader raises the load failures of every pass with the
// pass's own codes: each of them must stand in that pass's section.
TEST(Pages, TheMessagePageListsTheSharedLoadersCodes) {
    auto rows = pageRows();
    int seen = 0;
    for (const auto& [tag, codes] : loaderCodes(&seen))
        for (int code : codes)
            EXPECT_TRUE(rows[tag].count(code)) << "docs/messages.md lacks [" << code << tag
                                               << "], raised by the library loader (shell/library.cpp)";
    EXPECT_EQ(seen, 5);
}

// ------------------------------------------------------------------ kinds

// C++ source as tokens: words, numbers and operators (two-character ones
// whole); comments dropped, a string or character literal one token: its
// quote and then its characters, escapes resolved.
std::vector<std::string> cppTokens(const std::string& s) {
    static const std::set<std::string> pairs = {"==", "!=", "<=", ">=", "::", "->", "+=", "-=", "*=", "/=", "|=",
                                                "&=", "^=", "<<", ">>", "&&", "||", "++", "--"};
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
        } else if (s.compare(i, 2, "/*") == 0) {
            i = s.find("*/", i + 2);
            i = i == std::string::npos ? i : i + 2;
        } else if (c == '"' || c == '\'') {
            std::string literal(1, c);
            for (++i; i < s.size() && s[i] != c; ++i) {
                if (s[i] == '\\' && i + 1 < s.size()) {
                    const char e = s[++i];
                    literal += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'f' ? '\f' : e;
                } else {
                    literal += s[i];
                }
            }
            ++i;
            out.push_back(literal);
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
            out.push_back(s.substr(i, j - i));
            i = j;
        } else {
            const size_t n = pairs.count(s.substr(i, 2)) ? 2 : 1;
            out.push_back(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

// Named constants of a file: `constexpr ... NAME = VALUE;` and the members of
// an enum; VALUE a number or another name.
std::map<std::string, std::string> namedConstants(const std::vector<std::string>& t) {
    std::map<std::string, std::string> names;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == "constexpr") {
            size_t j = i;
            while (j < t.size() && t[j] != ";" && t[j] != "{" && t[j] != "(") ++j;
            if (j < t.size() && t[j] == ";" && j >= i + 3 && t[j - 2] == "=") names.emplace(t[j - 3], t[j - 1]);
        } else if (t[i] == "enum") {
            size_t j = i;
            while (j < t.size() && t[j] != "{" && t[j] != ";") ++j;
            long next = 0;
            bool counted = true;
            for (++j; j < t.size() && t[j] != "}"; ++j) {
                if (!(std::isalpha(static_cast<unsigned char>(t[j][0])) || t[j][0] == '_')) continue;
                const std::string name = t[j];
                if (j + 2 < t.size() && t[j + 1] == "=") {
                    names.emplace(name, t[j + 2]);
                    counted = std::isdigit(static_cast<unsigned char>(t[j + 2][0])) != 0;
                    if (counted) next = std::stol(t[j + 2], nullptr, 0) + 1;
                    j += 2;
                } else if (counted) {
                    names.emplace(name, std::to_string(next++));
                }
                while (j + 1 < t.size() && t[j + 1] != "," && t[j + 1] != "}") ++j;
            }
        }
    }
    return names;
}

// The kinds each code of a pass is raised with, read from the pass's sources:
// the calls of the message routines whose code is a number or a named
// constant (a ternary's every branch), the codes the pass hands the shared
// frame for "out of memory" and "too many errors", and the loader's codes.
// A code handed on through a variable is not seen. routinesOf, when given,
// receives the message routines each code is raised through.
std::map<int, std::set<std::string>> raisedKinds(const Pass& p,
                                                 std::map<int, std::set<std::string>>* routinesOf = nullptr) {
    static const std::map<std::string, std::string> routines = {
        {"errReport", "error"},   {"errReportSymbol", "error"}, {"errReportSymbolPin", "error"},
        {"errReportPair", "error"}, {"errQueue", "error"},        {"errQueueSymbol", "error"},
        {"errQueueAt", "error"},  {"errWarn", "warning"},       {"errWarnSymbol", "warning"},
        {"errQueueWarning", "warning"}, {"errFatal", "fatal"}};
    std::map<std::string, std::vector<std::string>> files;
    for (auto& e : fs::recursive_directory_iterator(fs::path(SOURCE_DIR) / p.dir))
        if (e.path().extension() == ".cpp" || e.path().extension() == ".h")
            files[e.path().string()] = cppTokens(readFile(e.path()));
    // A name defined alike wherever it stands in the pass may be used in any
    // of its files; one defined differently only in its own.
    std::map<std::string, std::map<std::string, std::string>> local;
    std::map<std::string, std::optional<std::string>> shared;
    for (const auto& [file, tokens] : files) {
        local[file] = namedConstants(tokens);
        for (const auto& [name, value] : local[file]) {
            auto [at, fresh] = shared.emplace(name, value);
            if (!fresh && at->second != value) at->second.reset();
        }
    }
    auto resolve = [&](const std::string& file, std::string name) -> std::optional<long> {
        for (int hop = 0; hop < 8; ++hop) {
            if (std::isdigit(static_cast<unsigned char>(name[0]))) return std::stol(name, nullptr, 0);
            if (auto l = local[file].find(name); l != local[file].end()) name = l->second;
            else if (auto g = shared.find(name); g != shared.end() && g->second) name = *g->second;
            else return std::nullopt;
        }
        return std::nullopt;
    };
    std::map<int, std::set<std::string>> kinds;
    auto note = [&](std::optional<long> code, const std::string& kind, const std::string& routine = "") {
        if (!code || *code <= 0 || *code >= 1000) return;
        kinds[int(*code)].insert(kind);
        if (routinesOf && !routine.empty()) (*routinesOf)[int(*code)].insert(routine);
    };
    for (const auto& [file, t] : files) {
        for (size_t i = 1; i + 1 < t.size(); ++i) {
            if (t[i] == "PassInfo" && t[i + 1] == "thePass") {
                // {kind, tag, messages, count, out-of-memory code, too-many code, ...}
                std::vector<std::string> items(1);
                for (size_t j = i + 4, depth = 0; j < t.size() && !(depth == 0 && t[j] == "}"); ++j) {
                    if (t[j] == "{") ++depth;
                    if (t[j] == "}") --depth;
                    if (depth == 0 && t[j] == ",") items.emplace_back();
                    else items.back() += t[j];
                }
                for (size_t k = 4; k < 6 && k < items.size(); ++k) note(resolve(file, items[k]), "fatal");
                continue;
            }
            const auto routine = routines.find(t[i]);
            if (routine == routines.end() || t[i + 1] != "(" || t[i - 1] == "void") continue;
            size_t j = i + 2;
            if (j < t.size() && (t[j] == "int" || t[j] == "-")) continue;  // a declaration, no code
            for (int depth = 0; j < t.size() && !(depth == 0 && (t[j] == "," || t[j] == ")")); ++j) {
                if (t[j] == "(") ++depth;
                if (t[j] == ")") --depth;
                if (std::isalnum(static_cast<unsigned char>(t[j][0])) || t[j][0] == '_')
                    note(resolve(file, t[j]), routine->second, routine->first);
            }
        }
    }
    int seen = 0;
    const auto loaded = loaderCodes(&seen);
    if (auto l = loaded.find(p.tag); l != loaded.end())
        for (int code : l->second) kinds[code].insert("fatal");
    return kinds;
}

std::string joined(const std::set<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += (s.empty() ? "" : " or ") + w;
    return s;
}

// The kind column names what a message is: "error", "warning", "fatal" or
// several joined by "or", or "not raised". It must agree with the pass: a
// row gives exactly the kinds the pass's sources raise the code with, and
// a row "not raised" is one they never raise. (A code raised only through
// a variable is not seen; its row is not judged by this.)
TEST(Pages, TheMessagePageGivesEachMessageTheKindsItsPassRaisesItWith) {
    auto rows = pageRows();
    const std::set<std::string> words = {"error", "warning", "fatal", "not raised"};
    for (const Pass& p : passes) {
        auto raised = raisedKinds(p);
        ASSERT_GT(raised.size(), 3u) << p.dir;
        for (const auto& [code, row] : rows[p.tag]) {
            char id[16];
            std::snprintf(id, sizeof id, "[%04d%s]", code, p.tag);
            std::set<std::string> page;
            const std::string& kind = row.kind;
            for (size_t at = 0; at <= kind.size();) {
                size_t end = kind.find(" or ", at);
                if (end == std::string::npos) end = kind.size();
                const std::string word = kind.substr(at, end - at);
                EXPECT_TRUE(words.count(word)) << id << ": the kind \"" << word << "\" is none of the page's";
                page.insert(word);
                at = end + 4;
            }
            const std::set<std::string>& found = raised[code];
            if (page.count("not raised")) {
                EXPECT_TRUE(found.empty()) << id << " is listed as not raised; " << p.dir << "/ raises it as "
                                           << joined(found);
            } else if (!found.empty()) {
                EXPECT_EQ(joined(page), joined(found))
                    << id << ": the page's kind, then the kinds " << p.dir << "/ raises it with";
            }
        }
    }
}

// Pass B prints "pin/node N " before the text of a message about a symbol
// on a pin (errReportSymbolPin): the rows of those codes say so.
TEST(Pages, TheMessagePageShowsThePinPrefixOfPassBsPinMessages) {
    auto rows = pageRows();
    std::map<int, std::set<std::string>> routines;
    raisedKinds(passes[1], &routines);
    int seen = 0;
    for (const auto& [code, used] : routines) {
        if (!used.count("errReportSymbolPin")) continue;
        ++seen;
        auto found = rows["vb"].find(code);
        if (found == rows["vb"].end()) continue;  // the table test reports it
        EXPECT_NE(found->second.line.find("`pin/node"), std::string::npos)
            << "docs/messages.md: [" << code << "vb] is printed after \"pin/node N\"; its row does not show it";
    }
    EXPECT_GE(seen, 4);
}

// ------------------------------------------------------------------ texts

// The texts without a code that reach the user, read from the sources:
// the arguments of the routines that print them. Each is kept as its fixed
// parts with textValue where the program fills in a value (a name, a
// number); a ternary gives each of its branches, a printf format its
// conversions filled from their arguments when those are texts themselves.
constexpr char textValue = '\x01';

struct Printer {
    std::vector<std::string> call;  // the tokens that end in the routine's name
    size_t arg;                     // the argument holding the text
    bool format;                    // a printf format
};
struct Speaker {
    const char* heading;  // its section on the page: "### <heading>"
    const char* dir;
    bool recursive;
    std::vector<Printer> printers;
};
const std::vector<Printer> outputPrinters = {{{"wpMsgPrintf"}, 0, true}};
const Speaker speakers[] = {
    {"Launcher", "launcher", false,
     {{{"say"}, 0, false}, {{"runtime_error"}, 0, false}, {{"StatusInfo", ".", "setCaption"}, 0, false},
      {{"fprintf"}, 1, true}}},
    {"Drivers", "drivers", false, {{{"drvPrint"}, 1, false}}},
    {"Pass A", "parser", true, outputPrinters},
    {"Pass B", "expander", true, outputPrinters},
    {"Pass M", "minimizer", true, outputPrinters},
    {"Pass C", "fusemap", true, outputPrinters},
    {"Every pass", "shell", true, outputPrinters},
    {"Simulator", "simulator", true, {{{"wpMsgPrintf"}, 0, true}, {{"wpPutText"}, 1, false}}}};

struct SourceText {
    std::string text, where;
};

using Tokens = std::vector<std::string>;

size_t closingOf(const Tokens& t, size_t open) {
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i] == "(" || t[i] == "[" || t[i] == "{") ++depth;
        if ((t[i] == ")" || t[i] == "]" || t[i] == "}") && --depth == 0) return i;
    }
    return t.size();
}

// The positions in [b, e) of the token sep outside brackets.
std::vector<size_t> outside(const Tokens& t, size_t b, size_t e, const std::string& sep) {
    std::vector<size_t> at;
    for (size_t i = b; i < e; ++i) {
        if (t[i] == "(" || t[i] == "[" || t[i] == "{") i = closingOf(t, i);
        else if (t[i] == sep) at.push_back(i);
    }
    return at;
}

bool isLiteral(const std::string& token) { return !token.empty() && token[0] == '"'; }

// The texts the expression [b, e) can be.
std::vector<std::string> expressionTexts(const Tokens& t, size_t b, size_t e,
                                         const std::map<std::string, std::string>& names) {
    if (b >= e) return {std::string(1, textValue)};
    if (const auto q = outside(t, b, e, "?"); !q.empty()) {
        // c ? x : y, the first ':' after the '?' that no inner '?' takes
        int open = 0;
        size_t colon = e;
        for (size_t i = q[0] + 1; i < e && colon == e; ++i) {
            if (t[i] == "(" || t[i] == "[" || t[i] == "{") i = closingOf(t, i);
            else if (t[i] == "?") ++open;
            else if (t[i] == ":" && open-- == 0) colon = i;
        }
        std::vector<std::string> texts = expressionTexts(t, q[0] + 1, colon, names);
        for (const std::string& s : expressionTexts(t, colon + 1, e, names)) texts.push_back(s);
        return texts;
    }
    std::vector<size_t> cuts = outside(t, b, e, "+");
    cuts.insert(cuts.begin(), b - 1);
    cuts.push_back(e);
    std::vector<std::string> texts = {""};
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const size_t ob = cuts[k] + 1, oe = cuts[k + 1];
        std::vector<std::string> parts;
        std::string joined;
        bool literals = ob < oe;
        for (size_t i = ob; i < oe && literals; ++i) literals = isLiteral(t[i]), joined += t[i].substr(1);
        if (literals) {
            parts = {joined};
        } else if (t[ob] == "(") {
            parts = expressionTexts(t, ob + 1, closingOf(t, ob), names);
        } else if (t[ob] == "std" && ob + 3 < oe && t[ob + 2] == "string" && t[ob + 3] == "(") {
            parts = expressionTexts(t, ob + 4, closingOf(t, ob + 3), names);
        } else if (oe == ob + 1 && names.count(t[ob]) && isLiteral(names.at(t[ob]))) {
            parts = {names.at(t[ob]).substr(1)};
        } else {
            parts = {std::string(1, textValue)};
        }
        std::vector<std::string> longer;
        for (const std::string& head : texts)
            for (const std::string& part : parts) longer.push_back(head + part);
        texts = longer;
    }
    return texts;
}

// A printf format with its conversions filled: a %s from an argument that
// is one text without values, every other conversion a value.
std::string formatText(const std::string& format, const std::vector<std::vector<std::string>>& args) {
    static const std::regex conversion(R"(^%[-+ #0]*(\*|\d+)?(\.(\*|\d+))?(hh|h|ll|l|z|j|t|L)?([diouxXeEfgGcsp]))");
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        std::smatch m;
        const std::string rest = format.substr(i);
        if (rest.rfind("%%", 0) == 0) {
            out += '%';
            ++i;
        } else if (format[i] == '%' && std::regex_search(rest, m, conversion)) {
            next += (m[1] == "*") + (m[3] == "*");
            const bool text = m[5] == "s" && next < args.size() && args[next].size() == 1 &&
                              args[next][0].find(textValue) == std::string::npos;
            out += text ? args[next][0] : std::string(1, textValue);
            ++next;
            i += m.length(0) - 1;
        } else {
            out += format[i];
        }
    }
    return out;
}

// Whether a text says something: a letter (a value is none).
bool saysSomething(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

std::string trimmed(const std::string& text) {
    const size_t b = text.find_first_not_of(" \n");
    return b == std::string::npos ? "" : text.substr(b, text.find_last_not_of(" \n") - b + 1);
}

std::vector<SourceText> speakerTexts(const Speaker& s) {
    std::vector<fs::path> paths;
    auto take = [&](const fs::directory_entry& e) {
        if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".h"))
            paths.push_back(e.path());
    };
    const fs::path dir = fs::path(SOURCE_DIR) / s.dir;
    if (s.recursive) std::for_each(fs::recursive_directory_iterator(dir), fs::recursive_directory_iterator(), take);
    else std::for_each(fs::directory_iterator(dir), fs::directory_iterator(), take);
    std::sort(paths.begin(), paths.end());
    std::map<std::string, std::string> names;
    std::map<fs::path, Tokens> files;
    for (const fs::path& path : paths) {
        files[path] = cppTokens(readFile(path));
        names.merge(namedConstants(files[path]));
    }
    std::vector<SourceText> found;
    for (const auto& [path, t] : files) {
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            for (const Printer& p : s.printers) {
                const size_t n = p.call.size();
                if (i + 1 < n || t[i + 1] != "(" || !std::equal(p.call.begin(), p.call.end(), t.begin() + long(i + 1 - n)))
                    continue;
                if (i >= n && (t[i - n] == "void" || t[i - n] == "int")) continue;  // its declaration
                const size_t close = closingOf(t, i + 1);
                std::vector<size_t> commas = outside(t, i + 2, close, ",");
                commas.insert(commas.begin(), i + 1);
                commas.push_back(close);
                if (p.arg + 1 >= commas.size()) continue;
                std::vector<std::vector<std::string>> args;
                for (size_t k = 0; k + 1 < commas.size(); ++k)
                    args.push_back(expressionTexts(t, commas[k] + 1, commas[k + 1], names));
                std::vector<std::string> texts = args[p.arg];
                if (p.format) {
                    const std::vector<std::vector<std::string>> rest(args.begin() + long(p.arg) + 1, args.end());
                    for (std::string& text : texts) text = formatText(text, rest);
                }
                const std::string where = fs::relative(path, SOURCE_DIR).string();
                for (const std::string& text : texts)
                    if (saysSomething(text)) found.push_back({trimmed(text), where});
            }
        }
    }
    return found;
}

// The rows "| `text` | ..." of the page's section "## Other texts", by the
// heading "### ..." they stand under; "\|" in a text is a '|'.
std::map<std::string, std::vector<std::string>> otherTextRows() {
    std::map<std::string, std::vector<std::string>> rows;
    std::istringstream in(readFile(fs::path(SOURCE_DIR) / "docs" / "messages.md"));
    bool within = false;
    std::string line, heading;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) within = line == "## Other texts";
        else if (within && line.rfind("### ", 0) == 0) heading = line.substr(4);
        else if (within && line.rfind("| `", 0) == 0) {
            const size_t end = line.find("` |", 3);
            if (end == std::string::npos) continue;
            rows[heading].push_back(std::regex_replace(line.substr(3, end - 3), std::regex(R"(\\\|)"), "|"));
        }
    }
    return rows;
}

// A row shows a text when it reads as the text with anything standing for
// each value (the page writes them as <file>, N ...).
bool rowShows(const std::string& row, const std::string& text) {
    std::string pattern;
    for (char c : text) {
        if (c == textValue) pattern += ".+";
        else if (std::strchr(R"(\^$.|?*+()[]{})", c)) pattern += std::string("\\") + c;
        else pattern += c;
    }
    return std::regex_match(trimmed(row), std::regex(pattern));
}

// Every text the launcher, the drivers, the passes and the simulator print
// without a code stands on the page under its speaker's heading, and every
// row there is a text that one of them prints.
TEST(Pages, TheMessagePageListsEveryOtherTextOfTheSources) {
    auto rows = otherTextRows();
    std::map<std::string, std::set<size_t>> shown;
    size_t texts = 0;
    for (const Speaker& s : speakers) {
        const std::vector<std::string>& page = rows[s.heading];
        for (const SourceText& text : speakerTexts(s)) {
            ++texts;
            bool found = false;
            for (size_t r = 0; r < page.size(); ++r)
                if (rowShows(page[r], text.text)) found = true, shown[s.heading].insert(r);
            if (!found) {
                std::string readable = text.text;
                for (char& c : readable) c = c == textValue ? '#' : c;
                ADD_FAILURE() << "docs/messages.md, ### " << s.heading << ", lacks a row \"" << readable << "\" ("
                              << text.where << "; # a value)";
            }
        }
    }
    EXPECT_GE(texts, 20u);
    for (const auto& [heading, page] : rows)
        for (size_t r = 0; r < page.size(); ++r)
            EXPECT_TRUE(shown[heading].count(r))
                << "docs/messages.md, ### " << heading << ": the row \"" << page[r] << "\" is no text the sources print";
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


// ------------------------------------------------------------------ keywords

// The keywords of the language section lists are the words of pass A's
// keyword table: every one, and no other (the header item words are named
// as a group; the base letters of a prefix, 'b' ... 'h', name signals).
TEST(Pages, TheKeywordListIsPassAsTable) {
    const std::string table = readFile(fs::path(SOURCE_DIR) / "parser" / "reader" / "keywords.cpp");
    std::set<std::string> words;
    const std::regex entry(R"re(\{"([a-z_]+)", \d+\})re");
    for (std::sregex_iterator i(table.begin(), table.end(), entry), e; i != e; ++i)
        if ((*i)[1].length() > 1) words.insert((*i)[1]);
    ASSERT_GT(words.size(), 40u);
    const std::string page = readFile(fs::path(SOURCE_DIR) / "docs" / "language.md");
    const size_t from = page.find("Some words are keywords");
    const size_t to = page.find("the header item words", from);
    ASSERT_NE(to, std::string::npos);
    std::set<std::string> listed = {"name", "partno", "rev", "revision", "date", "designer", "company",
                                    "assembly", "assy", "loc", "location", "device", "format"};
    const std::string list = page.substr(from, to - from);
    const std::regex word("`([a-z_]+)`");
    for (std::sregex_iterator i(list.begin(), list.end(), word), e; i != e; ++i) listed.insert((*i)[1]);
    for (const std::string& w : words)
        EXPECT_TRUE(listed.count(w)) << "language.md's keyword list lacks `" << w << "`";
    for (const std::string& w : listed)
        EXPECT_TRUE(words.count(w)) << "language.md lists `" << w << "`, which is no keyword of pass A";
}

// ------------------------------------------------------------------ the device page

// One table of a device description: each record's fields by column name.
using DevTable = std::vector<std::map<std::string, std::string>>;

// The table `name` of devices/<device>.dev (or of its `like` base when it
// gives none): every block of it, each with its own head line.
DevTable deviceTable(const std::string& device, const std::string& name) {
    const std::string text = readFile(fs::path(SOURCE_DIR) / "devices" / (device + ".dev"));
    std::istringstream in(text);
    DevTable rows;
    std::vector<std::string> columns;
    std::string base;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        if (w[0] == "device:" && w.size() == 4 && w[2] == "like") base = w[3];
        if (w[0].back() == ':') {
            inTable = w[0] == name + ":";
            if (inTable) columns.assign(w.begin() + 1, w.end());
            continue;
        }
        if (!inTable || w.size() != columns.size()) continue;
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < w.size(); ++i) row[columns[i]] = w[i];
        rows.push_back(row);
    }
    if (rows.empty() && !base.empty()) return deviceTable(base, name);
    return rows;
}

// "1-9, 11" as the pins 1 to 9 and 11.
std::vector<int> pinList(const std::string& text) {
    std::vector<int> pins;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        const size_t dash = item.find('-');
        const int lo = std::stoi(item.substr(0, dash));
        const int hi = dash == std::string::npos ? lo : std::stoi(item.substr(dash + 1));
        for (int p = lo; p <= hi; ++p) pins.push_back(p);
    }
    return pins;
}

// The rows of the table that follows the comment `<!-- kind device -->` on
// docs/devices.md (other comments may stand between), each as its cells:
// the head first, the rule under it left out.
std::vector<std::vector<std::string>> marked(const std::string& kind, const std::string& device) {
    const std::string page = readFile(fs::path(SOURCE_DIR) / "docs" / "devices.md");
    std::istringstream in(page);
    std::vector<std::vector<std::string>> rows;
    bool found = false, inTable = false;
    int line = 0;
    for (std::string text; std::getline(in, text);) {
        if (text == "<!-- " + kind + " " + device + " -->") {
            found = true;
            continue;
        }
        if (!found) continue;
        if (text.rfind("<!--", 0) == 0 && !inTable) continue;
        if (text.rfind("|", 0) != 0) {
            if (inTable) break;
            continue;
        }
        inTable = true;
        if (++line == 2) continue;  // the rule under the head
        std::vector<std::string> cells;
        std::istringstream row(text.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) {
            const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
            cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        rows.push_back(cells);
    }
    EXPECT_TRUE(found) << "docs/devices.md has no table marked " << kind << " " << device;
    return rows;
}

const std::vector<std::string> registerDevices = {"p16l8",   "p16r8",  "p22v10",  "g22v10",  "g16v8s",
                                                   "g16v8ma", "g16v8ms", "g20v8s", "g20v8ma", "g20v8ms"};

// The role of each pin as the description gives it: its input record's
// itype, and for a pin without one or with a cell, the cells on it.
std::map<int, std::string> describedRoles(const std::string& device) {
    std::map<int, std::set<std::string>> cellTypes;
    for (const auto& c : deviceTable(device, "cells"))
        if (c.at("pin") != "0" && c.at("type") != "14") cellTypes[std::stoi(c.at("pin"))].insert(c.at("type"));
    std::map<int, std::string> roles;
    for (const auto& r : deviceTable(device, "inputs")) {
        const int pin = std::stoi(r.at("pin"));
        if (pin == 0) continue;
        const std::string itype = r.at("itype");
        static const std::map<std::string, std::string> byType = {
            {"0", "input"}, {"2", "GND"}, {"3", "VCC"}, {"5", "clock"}, {"7", "I/O"}, {"9", "enable"}, {"12", "clock and input"}};
        if (itype == "11") roles[pin] = cellTypes[pin].count("0") ? "macrocell" : "register";
        else if (itype == "0" && cellTypes.count(pin)) roles[pin] = "output or input";
        else if (byType.count(itype)) roles[pin] = byType.at(itype);
        else roles[pin] = "itype " + itype;
    }
    for (const auto& [pin, types] : cellTypes)
        if (!roles.count(pin)) roles[pin] = "output";
    return roles;
}

// The role tables name every pin of each device once, with the role its
// description gives it.
TEST(Pages, TheDevicePageGivesEachPinTheRoleOfItsDescription) {
    for (const std::string& device : registerDevices) {
        const std::map<int, std::string> described = describedRoles(device);
        ASSERT_GE(described.size(), 20u) << device;
        std::map<int, std::string> page;
        const auto table = marked("roles", device);
        for (size_t i = 1; i < table.size(); ++i) {
            const auto& row = table[i];
            ASSERT_GE(row.size(), 2u) << device;
            for (int pin : pinList(row[0]))
                EXPECT_TRUE(page.emplace(pin, row[1]).second) << device << ": pin " << pin << " stands twice";
        }
        EXPECT_EQ(page, described) << device << ": the page's roles, then the description's";
    }
}

// The chip diagrams are the ones the compiler draws into the .doc (option
// f) for the design before each: compiled here, and compared line by line
// without the blanks that end them.
TEST(Pages, TheDevicePagesDiagramsAreTheCompilersOwn) {
    const std::string page = readFile(fs::path(SOURCE_DIR) / "docs" / "devices.md");
    std::map<std::string, std::string> diagrams;
    const std::regex fence(R"(```text chip (\S+)\n([\s\S]*?)```)");
    for (std::sregex_iterator i(page.begin(), page.end(), fence), e; i != e; ++i) diagrams[(*i)[1]] = (*i)[2];
    ASSERT_EQ(diagrams.size(), 9u);
    std::map<std::string, std::string> designs;
    for (const Block& b : pageBlocks())
        if (b.page == "devices.md" && b.kind == "pld") designs[fs::path(b.name).stem().string()] = b.text;
    TempDir work;
    const fs::path dir = work.path();
    const fs::path tools = copyToolDir(dir);
    auto trimmed = [](const std::string& text) {
        std::string out, line;
        std::istringstream in(text);
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
            out += line + "\n";
        }
        return out;
    };
    for (const auto& [name, diagram] : diagrams) {
        ASSERT_TRUE(designs.count(name)) << "no design " << name << ".pld before its diagram";
        const fs::path source = dir / (name + ".pld");
        writeFile(source, designs[name]);
        const auto run = runVornexe(dir, "RUNCOMPILE '" + tools.string() + "/' '" + source.string() + "' f '' '" +
                                                     (tools / "vorn.dl").string() + "'");
        ASSERT_EQ(run.second, 0) << name << "\n" << run.first;
        const std::string doc = trimmed(readFile(dir / (name + ".doc")));
        const size_t at = doc.find("Chip Diagram");
        ASSERT_NE(at, std::string::npos) << name;
        const size_t top = doc.find(" ___", at);
        const size_t last = doc.find("|______________|\n", top);
        ASSERT_NE(last, std::string::npos) << name;
        const size_t begin = doc.rfind('\n', top) + 1;
        EXPECT_EQ(diagram, doc.substr(begin, last + 17 - begin)) << name << ": the page's diagram, then the .doc's";
    }
}

// The fuses of a JEDEC file: the F default, then every L field.
std::vector<char> jedecFuses(const std::string& jed) {
    std::vector<char> fuses;
    const std::regex qf(R"(\*QF(\d+))"), f(R"(\*F([01]))"), l(R"(\*L(\d+)\s+([01\s]+))");
    std::smatch m;
    if (!std::regex_search(jed, m, qf)) return fuses;
    const size_t count = std::stoul(m[1]);
    const char fill = std::regex_search(jed, m, f) ? m[1].str()[0] : '0';
    fuses.assign(count, fill);
    for (std::sregex_iterator i(jed.begin(), jed.end(), l), e; i != e; ++i) {
        size_t at = std::stoul((*i)[1]);
        for (char c : (*i)[2].str())
            if ((c == '0' || c == '1') && at < fuses.size()) fuses[at++] = c;
    }
    return fuses;
}

// The rows and columns of the page: a one-literal term y = a, compiled for
// every output pin and every pin with a column, must stand in the page's
// first sum row of y's pin, intact at a's column pair only, with y's
// enable row (where it has one) wholly blown and no other row touched; on
// the 22V10s the macrocell's S1 bit (combinational) is at the page's fuse.
// And the g22v10's signature holds the first 8 characters of Partno.
TEST(Pages, TheDevicePagesFuseRowsAndColumnsAreWhereTheCompilerWritesATerm) {
    TempDir work;
    const fs::path dir = work.path();
    const fs::path tools = copyToolDir(dir);
    auto compile = [&](const std::string& name, const std::string& device, const std::string& partno,
                       const std::string& body) {
        const fs::path source = dir / (name + ".pld");
        writeFile(source, "Name " + name + "; Partno " + partno +
                              "; Revision 01; Date 17/12/26; Designer A; Company B; Assembly C; Location U1;\nDevice " +
                              device + ";\n" + body);
        const auto run = runVornexe(dir, "RUNCOMPILE '" + tools.string() + "/' '" + source.string() + "' j '' '" +
                                                     (tools / "vorn.dl").string() + "'");
        EXPECT_EQ(run.second, 0) << device << " " << body << "\n" << run.first;
        return jedecFuses(readFile(dir / (name + ".jed")));
    };
    for (const std::string& device : registerDevices) {
        struct Rows {
            int enable = -1, first = 0, last = 0;
        };
        std::map<int, Rows> rows;
        const auto rowTable = marked("rows", device);
        for (size_t i = 1; i < rowTable.size(); ++i) {
            const auto& r = rowTable[i];
            ASSERT_EQ(r.size(), 3u) << device;
            Rows x;
            if (r[1] != "-") x.enable = std::stoi(r[1]);
            const std::vector<int> sum = pinList(r[2]);
            x.first = sum.front();
            x.last = sum.back();
            rows[std::stoi(r[0])] = x;
        }
        std::map<int, int> columns;
        const auto table = marked("columns", device);
        ASSERT_EQ(table.size(), 2u) << device;  // the pins (the head) and their columns
        for (size_t i = 1; i < table[0].size(); ++i) columns[std::stoi(table[0][i])] = std::stoi(table[1][i]);
        ASSERT_FALSE(rows.empty());
        ASSERT_FALSE(columns.empty());
        const bool wide = device.find("22v10") != std::string::npos;
        const int width = wide ? 44 : device.find("20v8") != std::string::npos ? 40 : 32;
        const bool registered = device == "p16r8";
        // Each output pin once, each column pin once, paired in turn.
        std::vector<int> outs, ins;
        for (const auto& [pin, r] : rows) outs.push_back(pin);
        for (const auto& [pin, c] : columns) ins.push_back(pin);
        const size_t n = std::max(outs.size(), ins.size());
        for (size_t k = 0; k < n; ++k) {
            const int out = outs[k % outs.size()];
            int in = ins[k % ins.size()];
            if (in == out) in = ins[(k + 1) % ins.size()];
            // A register read as a is one: active low as its pin, with its D
            // input false, its rows stay untouched.
            const bool feedback = registered && rows.count(in);
            const std::string body = "PIN " + std::to_string(in) + (feedback ? " = !a;\n" : " = a;\n") + "PIN " +
                                     std::to_string(out) + (wide ? " = y;\n" : " = !y;\n") +
                                     (registered ? "y.d = a;\n" : "y = a;\n") + (feedback ? "a.d = 'b'0;\n" : "");
            const std::vector<char> fuses = compile(device + "_" + std::to_string(k), device, "X", body);
            const std::string what = device + ": a on pin " + std::to_string(in) + ", y on pin " + std::to_string(out);
            ASSERT_GE(fuses.size(), size_t(width) * (wide ? 132 : 64)) << what;
            const Rows& r = rows[out];
            for (int row = 0; row < (wide ? 132 : 64); ++row) {
                std::string bits(fuses.begin() + row * width, fuses.begin() + (row + 1) * width);
                if (row == r.first) {
                    const size_t intact = bits.find('0');
                    EXPECT_EQ(std::count(bits.begin(), bits.end(), '0'), 1) << what << ": row " << row << " " << bits;
                    EXPECT_EQ(int(intact) / 2, columns[in] / 2) << what << ": row " << row << " " << bits;
                } else if (row == r.enable) {
                    EXPECT_EQ(bits, std::string(width, '1')) << what << ": enable row " << row;
                } else {
                    EXPECT_EQ(bits, std::string(width, '0')) << what << ": row " << row << " should be untouched";
                }
            }
            if (wide) {
                EXPECT_EQ(fuses[5808 + 2 * (23 - out) + 1], '1') << what << ": S1 (combinational)";
            }
        }
    }
    // The signature: 8 fuses a character, the first the highest bit.
    const std::vector<char> fuses = compile("signed", "g22v10", "TL-0001", "PIN 2 = a;\nPIN 14 = y;\ny = a;\n");
    ASSERT_EQ(fuses.size(), 5892u);
    std::string signature;
    for (int c = 0; c < 8; ++c) {
        int value = 0;
        for (int b = 0; b < 8; ++b) value = value * 2 + (fuses[5828 + 8 * c + b] == '1');
        signature += char(value);
    }
    EXPECT_EQ(signature, std::string("TL-0001") + '\0');
}

}  // namespace
