// The Berkeley PLA seam: a line reader for the header keywords and the rows,
// which go through rowParse with the file's type; the writer prints the cubes
// of F with the "01" output pair.
#include "plafile.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

bool readCount(std::istringstream& in, int* out) {
    long n = -1;
    if (!(in >> n) || n < 0 || n > 100000) return false;
    *out = int(n);
    return true;
}

}  // namespace

Pla* plaReadText(const std::string& text, bool finish, std::string* error, PlaFileInfo* info) {
    PlaFileInfo head;
    Pla* pla = nullptr;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) -> Pla* {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        if (pla) plaFree(pla);
        return nullptr;
    };
    auto start = [&]() -> bool {
        if (pla) return true;
        if (head.inputs < 0 || head.outputs <= 0) return false;
        cubeSetup(head.inputs, head.outputs);
        pla = plaNew(head.type);
        // .p is a hint for the room of F, D and R, not a promise: capped.
        plaCreateCovers(pla, head.products > 0 ? (head.products < 1000 ? head.products : 1000) : 10);
        return true;
    };
    // A row may go on over several lines until it has all its characters; an
    // unfinished row before a keyword or the end goes to the parser as it is.
    std::string pending;
    size_t pendingChars = 0;
    auto flush = [&]() {
        if (pending.empty()) return;
        pending += '\n';
        rowParse(pla, pending.c_str());
        pending.clear();
        pendingChars = 0;
    };
    bool ended = false;
    bool keywordSeen = false;
    while (!ended && std::getline(lines, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        if (line[first] == '.') {
            flush();
            std::istringstream in(line.substr(first));
            std::string key;
            in >> key;
            keywordSeen = true;
            if (key == ".i" || key == ".o") {
                if (pla) return fail(key + " after the first row");
                if (!readCount(in, key == ".i" ? &head.inputs : &head.outputs)) return fail("bad count after " + key);
            } else if (key == ".p") {
                if (!readCount(in, &head.products)) return fail("bad count after .p");
            } else if (key == ".type") {
                std::string t;
                in >> t;
                if (t == "f") head.type = plaTypeF;
                else if (t == "fd") head.type = plaTypeF | plaTypeD;
                else if (t == "fr") head.type = plaTypeF | plaTypeR;
                else if (t == "fdr") head.type = plaTypeF | plaTypeD | plaTypeR;
                else return fail("type not taken: " + t);
                if (pla) pla->plaType = head.type;
            } else if (key == ".ilb" || key == ".ob") {
                // names are not kept
            } else if (key == ".e" || key == ".end") {
                ended = true;
            } else {
                return fail("keyword not taken: " + key);
            }
            continue;
        }
        // Lines before the first keyword (a file's name line, "test2") are
        // no rows: skipped, as other readers of the format skip them.
        if (!keywordSeen) continue;
        if (!start()) return fail("a row before .i and .o");
        pending += line.substr(first);
        for (size_t i = first; i < line.size(); ++i)
            pendingChars += line[i] != ' ' && line[i] != '\t' && line[i] != '|';
        if (pendingChars >= size_t(head.inputs + head.outputs)) flush();
    }
    flush();
    if (!start()) return fail("no .i and .o");
    if (finish) plaDeriveCovers(pla);
    if (info) *info = head;
    return pla;
}

Pla* plaReadPath(const std::string& path, bool finish, std::string* error, PlaFileInfo* info) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return plaReadText(s.str(), finish, error, info);
}

std::string plaWriteText(const Pla* pla) {
    const int out = cubeOutputVar();
    std::string s = ".i " + std::to_string(cubeInfo.numBinary) + "\n.o " +
                    std::to_string(out >= 0 ? cubeInfo.partSize[out] : 0) + "\n.p " +
                    std::to_string(pla->F ? pla->F->count : 0) + "\n";
    for (int i = 0; pla->F && i < pla->F->count; ++i) s += cubePrint(coverCube(pla->F, i)) + "\n";
    return s + ".e\n";
}
