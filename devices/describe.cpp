// Reader of device descriptions. A description is a list of blocks, each
// opened by a line whose first word ends in ':':
//   library:                 name value pairs of the library header
//   device: NAME [like BASE] name value pairs of its directory entry (flags)
//   general:                 name value pairs of the device's general record
//   cells: COLUMN ...        (and every other table) one record per line
// '#' starts a comment. Values are numbers (decimal, 0x hex, 'c'), texts
// (words or "quoted"), and in code columns the extension names of the design
// language. Fields not given are 0.
#include "describe.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// One word or double-quoted text from a line. A quoted token is never taken as a head word, a
// field name, a number or an extension name, so "12" given to a numeric field fails, while a text
// field takes it as is, blanks included.
struct Token {
    std::string text;
    bool quoted = false;
};

// The extension codes of the design language, by extension text.
struct CodeName {
    const char* name;
    int code;
};
// descCodeOf scans this table in order and returns the code of the first entry whose text equals
// the name; a name missing from it yields -1, and setField then rejects the value.
const CodeName codeNames[] = {
    {"d", 1},      {"oe", 2},     {"sp", 3},     {"ap", 5},     {"sr", 6},     {"ar", 7},     {"s", 8},
    {"r", 9},      {"j", 10},     {"k", 11},     {"ca", 13},    {"ck", 15},    {"pr", 16},    {"byp", 19},
    {"dq", 23},    {"lq", 24},    {"t", 27},     {"l", 28},     {"le", 29},    {"ce", 31},    {"obs", 32},
    {"dfb", 34},   {"lfb", 35},   {"tfb", 36},   {"io", 37},    {"int", 38},   {"ckmux", 42}, {"oemux", 43},
    {"lemux", 44}, {"tec", 45},   {"imux", 48},  {"t1", 49},    {"t2", 50},    {"iod", 51},   {"iol", 52},
    {"iot", 53},   {"ioar", 54},  {"ioap", 55},  {"iosr", 56},  {"iosp", 57},  {"iock", 58},  {"armux", 62},
    {"apmux", 63},
};

// Which block the following body lines belong to; body() dispatches on it. Each Parser starts at
// None, so body lines before the first head line of a file fail, and a file cannot continue a
// block begun in the previous file.
enum class Block { None, Library, Device, General, Table };

// Reads one text line by line. block, segment and columns carry from a head line to the body lines
// after it, while everything read goes into lib, which several parses may share.
struct Parser {
    std::string file;
    int line = 0;
    std::string error;
    DescLibrary* lib = nullptr;
    Block block = Block::None;
    int segment = 0;                   // of the table block
    std::vector<std::string> columns;  // of the table block

    // Prefixes the reason with the file and the current line, so callers can end a check with
    // return fail(...).
    bool fail(const std::string& reason) {
        error = file + ":" + std::to_string(line) + ": " + reason;
        return false;
    }
    // The device being described is always the last one pushed. It needs lib->devices to be
    // non-empty: head() checks this before general or table blocks, and the Device, General and
    // Table blocks are only entered after a device: line.
    DescDevice& device() { return lib->devices.back(); }

    // Splits on blanks, tabs and CR and stops at a '#' outside quotes or a character literal. For
    // example, x '#' # note gives the tokens x and '#', and "a # b" gives one quoted token a # b.
    // It fails only on a quote that is never closed.
    bool tokenize(const std::string& text, std::vector<Token>& out) {
        size_t i = 0;
        while (i < text.size()) {
            char c = text[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
            } else if (c == '\'' && i + 2 < text.size() && text[i + 2] == '\'') {
                out.push_back({text.substr(i, 3), false});  // a character, which may be '#'
                i += 3;
            } else if (c == '#') {
                break;
            } else if (c == '"') {
                size_t end = text.find('"', i + 1);
                if (end == std::string::npos) return fail("text without its closing quote");
                out.push_back({text.substr(i + 1, end - i - 1), true});
                i = end + 1;
            } else {
                // A word runs to the next blank or '#', so ab#c yields ab, and quotes inside a
                // word stay part of its text.
                size_t end = i;
                while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' &&
                       text[end] != '#')
                    ++end;
                out.push_back({text.substr(i, end - i), false});
                i = end;
            }
        }
        return true;
    }

    // A number as written: decimal, 0x hex or a character in single quotes.
    static bool number(const std::string& s, uint64_t& v) {
        if (s.size() == 3 && s[0] == '\'' && s[2] == '\'') {
            v = static_cast<unsigned char>(s[1]);
            return true;
        }
        int base = 10;
        size_t i = 0;
        // Hex needs at least one digit after 0x: "0x" alone has size 2, so it is read as decimal
        // and fails at the x.
        if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) base = 16, i = 2;
        if (i == s.size()) return false;
        v = 0;
        for (; i < s.size(); ++i) {
            int d;
            char c = s[i];
            if (c >= '0' && c <= '9') d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            v = v * base + d;
            if (v > 0xFFFFFFFFull) v = 0x100000000ull;  // too wide for any field
        }
        return true;
    }

    template <class R>
    bool setField(const LibLayout<R>& layout, const LibField<R>& f, const Token& t, R& rec) {
        std::string where = std::string(layout.table) + "." + f.name;
        if (auto m = std::get_if<std::string R::*>(&f.member)) {
            if (t.text.size() + 1 > f.width)
                return fail("text \"" + t.text + "\" too long for " + where + " (at most " +
                            std::to_string(f.width - 1) + " characters)");
            rec.*(*m) = t.text;
            return true;
        }
        uint64_t v = 0;
        // Tested before number() so that a minus sign gets its own message instead of the generic
        // "not a number".
        if (!t.quoted && !t.text.empty() && t.text[0] == '-')
            return fail("negative value " + t.text + " for " + where);
        if (t.quoted || !number(t.text, v)) {
            // Only unquoted tokens in code fields are looked up, so a quoted extension name fails
            // even in a code column.
            int code = f.code && !t.quoted ? descCodeOf(t.text) : -1;
            if (code < 0)
                return fail("\"" + t.text + "\" is not a number" + (f.code ? " or an extension" : "") + " for " +
                            where);
            v = static_cast<uint64_t>(code);
        }
        // Over-wide literals also land here, because number() holds anything above 32 bits at
        // 2^32.
        if (v > f.maxValue())
            return fail("value " + t.text + " too wide for " + where + " (" + std::to_string(8 * f.width) +
                        " bits)");
        libSetFieldValue(f, rec, static_cast<uint32_t>(v));
        return true;
    }

    // "name value" pairs of one record; given marks the fields set.
    template <class R>
    bool pairs(const LibLayout<R>& layout, const std::vector<Token>& toks, R& rec, std::vector<bool>* given,
               std::initializer_list<const char*> fixed = {}) {
        if (toks.size() % 2 != 0) return fail("field " + toks.back().text + " without a value");
        for (size_t i = 0; i < toks.size(); i += 2) {
            const std::string& name = toks[i].text;
            const LibField<R>* f = toks[i].quoted ? nullptr : layout.find(name);
            if (!f) return fail("unknown field \"" + name + "\" in " + layout.table);
            for (const char* x : fixed)
                if (name == x) return fail("field " + name + " of " + layout.table + " is set by the builder");
            if (!setField(layout, *f, toks[i + 1], rec)) return false;
            if (given) (*given)[f - layout.fields.data()] = true;
        }
        return true;
    }

    template <class R>
    bool tableRow(const LibLayout<R>& layout, const std::vector<Token>& toks, std::vector<R>& table) {
        // For example, a head line with three columns and a line with two values fails with "2
        // values for the 3 columns of ...".
        if (toks.size() != columns.size())
            return fail(std::to_string(toks.size()) + " values for the " + std::to_string(columns.size()) +
                        " columns of " + layout.table);
        R rec{};
        for (size_t i = 0; i < toks.size(); ++i)
            if (!setField(layout, *layout.find(columns[i]), toks[i], rec)) return false;
        table.push_back(rec);
        return true;
    }

    template <class R>
    bool tableHead(const LibLayout<R>& layout, const std::vector<Token>& toks) {
        columns.clear();
        for (size_t i = 1; i < toks.size(); ++i) {
            const std::string& name = toks[i].text;
            if (toks[i].quoted || !layout.find(name)) return fail("unknown field \"" + name + "\" in " + layout.table);
            for (const auto& c : columns)
                if (c == name) return fail("column " + name + " given twice");
            columns.push_back(name);
        }
        if (columns.empty()) return fail(std::string("no columns for ") + layout.table);
        device().tableGiven[segment] = true;
        return true;
    }

    // The first word minus its colon picks the block. Because headerGiven lives in lib, library:
    // may appear only once across every file read into the same lib. A device: line starts a new
    // device with flags 1, and its name passes through setField, so it obeys the width of the part
    // field.
    bool head(const std::vector<Token>& toks) {
        std::string name = toks[0].text.substr(0, toks[0].text.size() - 1);
        if (name == libHeaderLayout.table) {
            if (toks.size() != 1) return fail("library: takes no values on its line");
            if (lib->headerGiven) return fail("a second library: block");
            lib->headerGiven = true;
            block = Block::Library;
            return true;
        }
        if (name == libEntryLayout.table) {
            // Only two forms are accepted: two words (device: A) or four words with like third
            // (device: A like B).
            bool like = toks.size() == 4 && toks[2].text == "like";
            if (toks.size() != 2 && !like) return fail("expected device: NAME [like BASE]");
            DescDevice d;
            d.file = file;
            d.line = line;
            d.entry.flags = 1;
            Token part = toks[1];
            if (like) d.like = toks[3].text;
            // The device is pushed before the name check, so device() below refers to it.
            lib->devices.push_back(std::move(d));
            block = Block::Device;
            if (part.text.empty()) return fail("a device without a name");
            return setField(libEntryLayout, *libEntryLayout.find("part"), part, device().entry);
        }
        // general: and table blocks need a current device. After a library: block they fail until
        // another device: line appears, even if devices were read before it.
        if (lib->devices.empty() || block == Block::Library) return fail(name + ": outside a device");
        if (name == libGeneralLayout.table) {
            if (toks.size() != 1) return fail("general: takes no values on its line");
            block = Block::General;
            return true;
        }
        bool known = false, ok = true;
        // The first table whose name matches wins, and its segment is kept for the rows. The
        // lambda cannot return a value, so tableHead's result leaves through ok.
        libForEachTable(device().record, [&](int seg, const auto& layout, auto&) {
            if (known || name != layout.table) return;
            known = true;
            segment = seg;
            ok = tableHead(layout, toks);
        });
        if (!known) return fail("unknown block \"" + name + ":\"");
        block = Block::Table;
        return ok;
    }

    // The entry's part comes from the device: line, and imgBuild fills in size and offset, so none
    // of these three can be set in a device block.
    bool body(const std::vector<Token>& toks) {
        switch (block) {
        case Block::None: return fail("expected a block such as device: NAME");
        case Block::Library: return pairs(libHeaderLayout, toks, lib->header, nullptr);
        case Block::Device: {
            DescDevice& d = device();
            return pairs(libEntryLayout, toks, d.entry, nullptr, {"part", "size", "offset"});
        }
        // generalGiven records which general fields this device set, so resolve() copies only the
        // rest from its base.
        case Block::General: return pairs(libGeneralLayout, toks, device().record.general, &device().generalGiven);
        case Block::Table: break;
        }
        bool ok = true;
        // Rows go to the table whose segment the last head line chose; the lambda matches by
        // segment because each table has its own record type.
        libForEachTable(device().record, [&](int seg, const auto& layout, auto& table) {
            if (seg == segment) ok = tableRow(layout, toks, table);
        });
        return ok;
    }

    // Line numbers count from 1 in each file. Blank and comment-only lines are skipped. A head
    // needs an unquoted first word that is longer than one character and ends in ':', so a lone
    // ":" is read as a body token. It stops at the first error, and what was read so far stays in
    // lib.
    bool run(std::string_view text) {
        std::istringstream in{std::string(text)};
        std::string raw;
        while (std::getline(in, raw)) {
            ++line;
            std::vector<Token> toks;
            if (!tokenize(raw, toks)) return false;
            if (toks.empty()) continue;
            const std::string& first = toks[0].text;
            bool isHead = !toks[0].quoted && first.size() > 1 && first.back() == ':';
            if (!(isHead ? head(toks) : body(toks))) return false;
        }
        return true;
    }
};

// Works on the whole library after every file is parsed. It completes like devices from their
// bases, checks table sizes and record 0, and refuses repeated loadable names. state drives the
// depth-first resolution and catches cycles.
struct Resolver {
    DescLibrary& lib;
    std::string error;
    std::vector<int> state;  // 0 open, 1 being resolved, 2 done

    bool fail(const DescDevice& d, const std::string& reason) {
        error = d.file + ":" + std::to_string(d.line) + ": " + reason;
        return false;
    }

    // Returns the first device with that part in reading order, so when names repeat, like refers
    // to the earliest one.
    int find(const std::string& name) {
        for (size_t i = 0; i < lib.devices.size(); ++i)
            if (lib.devices[i].entry.part == name) return static_cast<int>(i);
        return -1;
    }

    // Depth-first: the base is completed first, so in a chain A like B like C, A receives C's
    // values through B. Meeting a device whose state is still 1 means the chain loops back: with A
    // like B and B like A, the error is reported at A. The entry itself is never taken from the
    // base.
    bool resolve(int i) {
        if (state[i] == 2) return true;
        DescDevice& d = lib.devices[i];
        if (state[i] == 1) return fail(d, "device " + d.entry.part + " starts from itself");
        state[i] = 1;
        if (!d.like.empty()) {
            int b = find(d.like);
            if (b < 0) return fail(d, "unknown device \"" + d.like + "\" after like");
            if (!resolve(b)) return false;
            const DescDevice& base = lib.devices[b];
            // Only general fields this device did not set are copied from the base. Text fields
            // are copied as strings, and the others through their numeric value.
            for (size_t f = 0; f < d.generalGiven.size(); ++f)
                if (!d.generalGiven[f]) {
                    const auto& field = libGeneralLayout.fields[f];
                    if (auto m = std::get_if<std::string GeneralRecord::*>(&field.member))
                        d.record.general.*(*m) = base.record.general.*(*m);
                    else
                        libSetFieldValue(field, d.record.general, libFieldValue(field, base.record.general));
                }
            // A table is copied whole from the base only when the device opened no block for it;
            // rows are never merged. The is_same guard is needed because the nested generic
            // lambdas meet every pair of table types, and only the table with the same segment is
            // assigned.
            libForEachTable(d.record, [&](int seg, const auto&, auto& table) {
                if (d.tableGiven[seg]) return;
                libForEachTable(base.record, [&](int bseg, const auto&, const auto& btable) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(table)>, std::decay_t<decltype(btable)>>)
                        if (bseg == seg) table = btable;
                });
            });
        }
        state[i] = 2;
        return true;
    }

    // Each table may hold at most 65535 rows, because imgDeviceRecord stores counts in 16 bits.
    // The ok flag stops further checks after the first failure, since the visit cannot be broken
    // off.
    bool check(const DescDevice& d) {
        bool ok = true;
        libForEachTable(d.record, [&](int seg, const auto& layout, const auto& table) {
            if (!ok) return;
            if (table.size() > 0xFFFF) {
                ok = fail(d, std::string("more than 65535 records in ") + layout.table);
                return;
            }
            // Index 0 of these tables is "none" to the passes.
            if ((seg == segCell || seg == segInput) && !table.empty()) {
                // Record 0 is encoded and compared byte by byte, so any non-zero field, text
                // included, fails.
                std::vector<uint8_t> bytes(layout.size);
                libEncode(layout, table[0], bytes.data());
                if (std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; }))
                    ok = fail(d, std::string("record 0 of ") + layout.table +
                                     " must be all 0: the passes read index 0 as none");
            }
        });
        return ok;
    }

    // The bound on the device count is checked first, and the error is reported at the first
    // device past it. Each device is then resolved and checked in order. A loadable device (flags
    // bit 0) is compared only with earlier loadable devices, so the error points at the second one
    // and gives the place of the first.
    bool run() {
        state.assign(lib.devices.size(), 0);
        if (lib.devices.size() > size_t(libMaxEntries))
            return fail(lib.devices[libMaxEntries],
                        "more than " + std::to_string(libMaxEntries) + " devices: a search reads no further");
        for (size_t i = 0; i < lib.devices.size(); ++i) {
            if (!resolve(static_cast<int>(i)) || !check(lib.devices[i])) return false;
            const DescDevice& d = lib.devices[i];
            if (!(d.entry.flags & 1)) continue;
            for (size_t j = 0; j < i; ++j)
                if ((lib.devices[j].entry.flags & 1) && lib.devices[j].entry.part == d.entry.part)
                    return fail(d, "a second loadable device " + d.entry.part + " (the first is at " +
                                       lib.devices[j].file + ":" + std::to_string(lib.devices[j].line) + ")");
        }
        return true;
    }
};

}  // namespace

int descCodeOf(std::string_view name) {
    for (const auto& c : codeNames)
        if (name == c.name) return c.code;
    return -1;
}

// A fresh Parser per call means no block carries over from one file to the next, while lib gathers
// every file. On failure, lib keeps what was read before the error.
bool descParse(std::string_view text, const std::string& file, DescLibrary& lib, std::string& error) {
    Parser p;
    p.file = file;
    p.lib = &lib;
    if (p.run(text)) return true;
    error = p.error;
    return false;
}

// The file is read whole in binary mode, so CR characters reach the tokenizer, which treats them
// as blanks.
bool descParseFile(const std::string& path, DescLibrary& lib, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return descParse(ss.str(), path, lib, error);
}

bool descResolve(DescLibrary& lib, std::string& error) {
    Resolver r{lib, {}, {}};
    if (r.run()) return true;
    error = r.error;
    return false;
}
