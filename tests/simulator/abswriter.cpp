// The test writer of absolute files: the text form is parsed into one
// header, its texts, symbols and frames per section, then encoded through
// the shell's writers into a temporary file whose bytes are returned.
#include "abswriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "termframe.h"

namespace {

// A section collects the parsed lines before encoding. The Given flags tell absBuildBytes whether
// to count symbols and text bytes itself. Each row stores its owner and literal names with
// polarity, and a kind of 0xFFFF means none was given. A marker of 0 writes nothing.
struct Section {
    PassFileHeader header;
    bool nsymGiven = false, textlenGiven = false;
    std::string texts;
    std::vector<SymbolEntry> symbols;
    struct Frame {
        FrameHeader header;
        bool nvarGiven = false;
        std::vector<std::vector<std::pair<std::string, bool>>> owners, literals;
        std::vector<uint16_t> kinds;
    };
    std::vector<Frame> frames;
    uint16_t marker = 0;
};

// Every parse error throws and carries the whole offending line.
[[noreturn]] void bad(const std::string& line) { throw std::runtime_error("abs text: " + line); }

// Base 0 accepts decimal, "0x" hex and leading-0 octal: "0x10" gives 16 and "010" gives 8. An
// empty value or trailing characters such as "12a" throw.
long number(const std::string& v, const std::string& line) {
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 0);
    if (v.empty() || *end) bad(line);
    return n;
}

// key=value words after the first word of a line.
std::map<std::string, std::string> pairs(std::istringstream& in, const std::string& line) {
    std::map<std::string, std::string> out;
    std::string w;
    while (in >> w) {
        const size_t eq = w.find('=');
        if (eq == std::string::npos) bad(line);
        out[w.substr(0, eq)] = w.substr(eq + 1);
    }
    return out;
}

void copyText(char* dst, size_t room, const std::string& text) {
    // The destination is zero-filled and at most room − 1 bytes are copied, so the field always
    // ends in a NUL. room must be at least 1.
    std::memset(dst, 0, room);
    std::memcpy(dst, text.data(), std::min(text.size(), room - 1));
}

// "#N" names column N directly. Otherwise the first symbol whose "name.ext" matches wins, then the
// first with a matching bare name, in symbol order. An unknown name throws, which is why no return
// is needed after the loops.
int column(const Section& s, const std::string& ref, const std::string& line) {
    if (!ref.empty() && ref[0] == '#') return static_cast<int>(number(ref.substr(1), line));
    for (size_t i = 0; i < s.symbols.size(); ++i) {
        std::string full = s.symbols[i].name;
        if (s.symbols[i].ext[0]) full += std::string(".") + s.symbols[i].ext;
        if (full == ref) return static_cast<int>(i);
    }
    for (size_t i = 0; i < s.symbols.size(); ++i)
        if (ref == s.symbols[i].name) return static_cast<int>(i);
    bad(line);
}

std::vector<Section> parse(const std::string& text, long* cut) {
    // Lines go into the last section, which starts as the only one; a "cut" line sets the byte
    // count to truncate to.
    std::vector<Section> sections(1);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t hash = line.find('#');
        std::string body = line;
        // '#' begins a comment unless it names a column (#N inside a row).
        if (hash != std::string::npos && (hash == 0 || line[hash - 1] == ' ') &&
            !(hash + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[hash + 1]))))
            body = line.substr(0, hash);
        std::istringstream in(body);
        std::string word;
        // Blank and comment-only lines are skipped.
        if (!(in >> word)) continue;
        Section& s = sections.back();
        if (word == "header") {
            // The absolute magic and version are set first, so explicit keys on the same line
            // override them.
            s.header.magic = tfAbsMagic;
            s.header.version = tfAbsVersion;
            for (auto& [k, v] : pairs(in, line)) {
                if (k == "part") copyText(s.header.part, sizeof s.header.part, v);
                else if (k == "design") copyText(s.header.design, sizeof s.header.design, v);
                else if (k == "magic") s.header.magic = static_cast<uint16_t>(number(v, line));
                else if (k == "version") s.header.version = static_cast<uint16_t>(number(v, line));
                else if (k == "nsym") s.header.nsym = static_cast<uint16_t>(number(v, line)), s.nsymGiven = true;
                else if (k == "textlen") s.header.textlen = static_cast<uint16_t>(number(v, line)), s.textlenGiven = true;
                else if (k == "mapkind") s.header.mapKind = static_cast<uint16_t>(number(v, line));
                else if (k == "fusesum") s.header.fuseSum = static_cast<uint16_t>(number(v, line));
                else if (k == "nfuses") s.header.nfuses = static_cast<uint32_t>(number(v, line));
                else if (k == "fusecrc") s.header.fuseCrc = static_cast<uint32_t>(number(v, line));
                else bad(line);
            }
        } else if (word == "text") {
            std::string rest;
            std::getline(in, rest);
            // One separating space is dropped and a NUL ends each text line, so "text wide" adds 5
            // bytes.
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            s.texts += rest;
            s.texts.push_back('\0');
        } else if (word == "pseudo") {
            // The pair of pseudo-symbols takes types 6 and 7, in that order, matching
            // tfSampleEntries.
            SymbolEntry zero, one;
            zero.type = 6;
            one.type = 7;
            s.symbols.push_back(zero);
            s.symbols.push_back(one);
        } else if (word == "symbol") {
            std::string name;
            if (!(in >> name)) bad(line);
            SymbolEntry e;
            // The name splits at its first dot into name and extension.
            const size_t dot = name.find('.');
            copyText(e.name, sizeof e.name, name.substr(0, dot));
            if (dot != std::string::npos) copyText(e.ext, sizeof e.ext, name.substr(dot + 1));
            for (auto& [k, v] : pairs(in, line)) {
                const long n = number(v, line);
                if (k == "pin") e.pin = static_cast<uint16_t>(n);
                else if (k == "type") e.type = static_cast<uint8_t>(n);
                else if (k == "flags") e.flags = static_cast<uint8_t>(n);
                else if (k == "lin") e.lin = static_cast<int16_t>(n);
                else if (k == "lcell") e.lcell = static_cast<int16_t>(n);
                else if (k == "lptcell") e.lptcell = static_cast<int16_t>(n);
                else if (k == "extcode") e.extcode = static_cast<uint16_t>(n);
                else if (k == "demorg") e.demorg = static_cast<uint8_t>(n);
                else bad(line);
            }
            s.symbols.push_back(e);
        } else if (word == "frame") {
            Section::Frame f;
            for (auto& [k, v] : pairs(in, line)) {
                // Every frame value is truncated to 16 bits.
                const auto n = static_cast<uint16_t>(number(v, line));
                if (k == "cell") f.header.cell = n;
                else if (k == "fflags") f.header.fflags = n;
                else if (k == "nvar") f.header.nvar = n, f.nvarGiven = true;
                else if (k == "xorflag") f.header.xorflag = n;
                else if (k == "ptmax") f.header.ptmax = n;
                else bad(line);
            }
            s.frames.push_back(f);
        } else if (word == "row") {
            // A row needs a preceding frame line.
            if (s.frames.empty()) bad(line);
            Section::Frame& f = s.frames.back();
            std::vector<std::pair<std::string, bool>> owners, literals;
            bool afterColon = false;
            uint16_t kind = 0xFFFF;
            std::string w;
            // Words before a ":" are owners and words after it are literals, with '!' marking a
            // complemented literal. "kind=" may appear anywhere in the row.
            while (in >> w) {
                if (w == ":") afterColon = true;
                else if (w.rfind("kind=", 0) == 0) kind = static_cast<uint16_t>(number(w.substr(5), line));
                else if (!afterColon) owners.emplace_back(w, true);
                else if (w[0] == '!') literals.emplace_back(w.substr(1), false);
                else literals.emplace_back(w, true);
            }
            f.owners.push_back(owners);
            f.literals.push_back(literals);
            f.kinds.push_back(kind);
        } else if (word == "section" || word == "end") {
            // Both "section" and "end" close the current section, but only "section" opens a new
            // one, so lines after "end" still go to the same section.
            s.marker = word == "end" ? tfEndOfFile : tfEndOfSection;
            if (word == "section") sections.emplace_back();
        } else if (word == "cut") {
            std::string n;
            in >> n;
            *cut = number(n, line);
        } else {
            bad(line);
        }
    }
    // A trailing "section" line leaves an empty section with no header or symbols, and it is
    // dropped. The earlier section keeps its section marker.
    if (sections.size() > 1 && sections.back().symbols.empty() && sections.back().header.magic == 0)
        sections.pop_back();
    return sections;
}

}  // namespace

std::vector<uint8_t> absBuildBytes(const std::string& text) {
    long cut = -1;
    std::vector<Section> sections = parse(text, &cut);
    FILE* f = std::tmpfile();
    if (!f) throw std::runtime_error("abs text: no temporary file");
    for (Section& s : sections) {
        // Unless given, nsym and textlen default to the symbol count and text size; ord is always
        // each symbol's position.
        if (!s.nsymGiven) s.header.nsym = static_cast<uint16_t>(s.symbols.size());
        if (!s.textlenGiven) s.header.textlen = static_cast<uint16_t>(s.texts.size());
        for (size_t i = 0; i < s.symbols.size(); ++i) s.symbols[i].ord = static_cast<uint16_t>(i);
        // The texts as written, whatever textlen says.
        uint8_t head[passHeaderSize];
        pfEncodeHeader(s.header, head);
        tfWriteBytes(f, head, sizeof head);
        tfWriteBytes(f, s.texts.data(), s.texts.size());
        tfWriteEntries(f, s.symbols);
        for (Section::Frame& fr : s.frames) {
            // A frame without nvar takes the section's nsym, as given or counted.
            if (!fr.nvarGiven) fr.header.nvar = s.header.nsym;
            fr.header.cnt = static_cast<uint16_t>(fr.owners.size());
            const size_t w = tfPtbase(fr.header.nvar);
            // Each row takes 3 × ptbase words, zeroed so that only the named columns are set.
            std::vector<uint16_t> body(fr.owners.size() * 3 * w, 0);
            for (size_t r = 0; r < fr.owners.size(); ++r) {
                uint16_t* var = body.data() + r * 3 * w;
                uint16_t* dat = var + w;
                uint16_t* pol = dat + w;
                for (auto& [name, positive] : fr.owners[r]) tfSetBit(var, column(s, name, name));
                for (auto& [name, positive] : fr.literals[r]) {
                    const int c = column(s, name, name);
                    tfSetBit(dat, c);
                    if (positive) tfSetBit(pol, c);
                }
                // Column bits start at word 1, so setting the row kind in dat word 0 afterwards
                // overwrites no literal. The default marks every row as followed by another except
                // the last.
                dat[0] = fr.kinds[r] != 0xFFFF ? fr.kinds[r] : (r + 1 < fr.owners.size() ? tfRowNext : tfRowLast);
            }
            tfWriteFrame(f, fr.header, body.data());
        }
        // A section with neither "section" nor "end" gets no marker.
        if (s.marker) tfWriteMarker(f, s.marker);
    }
    // The stream is flushed and rewound so the written bytes can be read back from the start.
    std::fflush(f);
    std::vector<uint8_t> bytes;
    std::rewind(f);
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    // A cut can only shorten the bytes; a cut at or past the end leaves them whole.
    if (cut >= 0 && static_cast<size_t>(cut) < bytes.size()) bytes.resize(static_cast<size_t>(cut));
    return bytes;
}

void absWriteFile(const std::string& path, const std::string& text) {
    const std::vector<uint8_t> bytes = absBuildBytes(text);
    // The target is truncated, so its bytes are exactly the built file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
