// The bounded reader of a whole VB<id> file and its text rendering.
#include "vbfile.h"
#include "textformat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

}  // namespace

// Each pass of the outer loop reads one section in order: the header, textlen bytes of texts,
// symbol records up to the end record, then tokens up to .xend or .fini. Every size check compares
// the bytes left (data.size() - pos) before decoding, and pos never passes data.size(), so the
// subtraction cannot wrap.
bool vbReadFile(std::span<const uint8_t> data, VbContents* out, std::string* error) {
    *out = VbContents{};
    error->clear();
    size_t pos = 0;
    // Only *error is set, so the sections read so far stay in *out, including the one that failed.
    auto fail = [&](const std::string& what) {
        *error = what;
        return false;
    };
    for (int n = 0;; ++n) {
        if (data.size() - pos < vbHeaderSize)
            return fail(txtFormat(256, "section %d: file ends inside the header (offset %zu)", n, pos));
        // The section is appended before its header is checked, so a failing section still shows
        // what was decoded of it.
        out->sections.emplace_back();
        VbSection& sec = out->sections.back();
        sec.header = vbDecodeHeader(data.subspan(pos).first<vbHeaderSize>());
        pos += vbHeaderSize;
        if (sec.header.magic != vbMagic)
            return fail(txtFormat(256, "section %d: magic 0x%04x is not 0x%04x", n, unsigned(sec.header.magic), vbMagic));
        if (data.size() - pos < sec.header.textlen)
            return fail(txtFormat(256, "section %d: file ends inside the header texts", n));
        const char* t = reinterpret_cast<const char*>(data.data() + pos);
        // Texts are NUL-separated and strnlen is bounded by the bytes left in the area. With
        // textlen 6 holding "ab\0cd\0", the texts are "ab" and "cd". A last text without its NUL
        // ends the loop with i at len + 1. Two NULs in a row give an empty text.
        for (size_t i = 0, len = sec.header.textlen; i < len;) {
            size_t k = strnlen(t + i, len - i);
            sec.texts.emplace_back(t + i, k);
            i += k + 1;
        }
        pos += sec.header.textlen;
        for (;;) {
            if (data.size() - pos < vbSymbolSize)
                return fail(txtFormat(256, "section %d: file ends inside the symbol records", n));
            SymbolRecord s = vbDecodeSymbol(data.subspan(pos).first<vbSymbolSize>());
            pos += vbSymbolSize;
            // A record whose low type nibble is 4 is the end record; it sets endRecord and is not
            // stored.
            if ((s.type & 0x0F) == 4) {
                sec.endRecord = true;
                break;
            }
            sec.symbols.push_back(s);
            // This runs after the push, so at most nsym - 1 records may come before the end
            // record. The writer counts nsym as the entries plus two pseudo-symbols plus the end
            // record. With nsym 0 the first record that is not the end record already fails.
            if (sec.symbols.size() >= sec.header.nsym)
                return fail(txtFormat(256, "section %d: %u symbol records without an end record", n,
                                   unsigned(sec.header.nsym)));
        }
        // The number of tokens has no limit of its own; only the end of the data bounds it.
        for (;;) {
            if (data.size() - pos < vbTokenSize)
                return fail(txtFormat(256, "section %d: file ends inside the equations", n));
            TokenRecord tok = vbDecodeToken(data.subspan(pos).first<vbTokenSize>());
            pos += vbTokenSize;
            if (tok.tok == vbTokXend || tok.tok == vbTokFini) {
                sec.separator = tok.tok;
                break;
            }
            sec.tokens.push_back(tok);
        }
        // .xend moves on to the next section. Only .fini ends the file, and any bytes after it are
        // an error, although the sections read stay in *out.
        if (sec.separator == vbTokFini) {
            if (pos != data.size()) return fail(txtFormat(256, "%zu bytes after the end of the file", data.size() - pos));
            return true;
        }
    }
}

// Clearing *out first means a file that cannot be read still leaves empty contents. The && skips
// parsing when the read fails.
bool vbReadPath(const std::string& path, VbContents* out, std::string* error) {
    *out = VbContents{};
    std::vector<uint8_t> data;
    return recReadWholeFile(path, &data, error) && vbReadFile(data, out, error);
}

namespace {

std::string quoted(const std::string& s) {
    std::string q = "\"";
    // Printable ASCII other than the quote and the backslash is kept as it is. Every other byte
    // becomes \xNN, so a tab is written as \x09.
    for (unsigned char c : s) q += c >= 0x20 && c < 0x7F && c != '"' && c != '\\' ? std::string(1, char(c)) : txtFormat(256, "\\x%02x", c);
    return q + "\"";
}

std::string symbolName(const SymbolRecord& s) { return s.ext.empty() ? s.name : s.name + "." + s.ext; }

// The polarity flag gives a leading '!' on variables, numbers and an opening parenthesis. An
// ordinal with no symbol is shown as ?N. An unknown token code is shown as <tok flags value>, so
// no token is silently dropped.
std::string tokenText(const TokenRecord& t, const std::map<uint32_t, const SymbolRecord*>& byOrd) {
    const bool pol = t.flags & vbFlagPol;
    switch (t.tok) {
    case vbTokVariable: {
        auto it = byOrd.find(t.value);
        std::string name = it != byOrd.end() ? symbolName(*it->second) : txtFormat(256, "?%u", t.value);
        return (pol ? "!" : "") + name;
    }
    case vbTokNumber: return txtFormat(256, "%s%u", pol ? "!" : "", t.value);
    case vbTokBitNumber: return txtFormat(256, "%s%u'", pol ? "!" : "", t.value);
    case vbTokOr: return "#";
    case vbTokXor: return "$";
    case vbTokAnd: return "&";
    case vbTokOpen: return pol ? "!(" : "(";
    case vbTokClose: return ")";
    case vbTokLine: return txtFormat(256, "@%u", t.value);
    default: return txtFormat(256, "<%u %u %u>", t.tok, t.flags, t.value);
    }
}

}  // namespace

std::string vbFormatText(const VbContents& contents) {
    std::string out;
    for (size_t n = 0; n < contents.sections.size(); ++n) {
        const VbSection& sec = contents.sections[n];
        const PassFileHeader& h = sec.header;
        out += txtFormat(256, "section %zu\n", n);
        out += txtFormat(256, "  magic 0x%04x version %u nsym %u textlen %u\n", unsigned(h.magic), unsigned(h.version),
                      unsigned(h.nsym), unsigned(h.textlen));
        // fmt[0] is the level character ':' or '.' that the writer sets, and a 0 byte there is
        // shown as a blank. The rest of the field is the format text, bounded by the field's size.
        std::string fmtText(h.fmt + 1, strnlen(h.fmt + 1, sizeof h.fmt - 1));
        out += "  fmt " + quoted(std::string(1, h.fmt[0] ? h.fmt[0] : ' ')) + " " + quoted(fmtText) + "\n";
        out += "  design " + quoted(std::string(h.design, strnlen(h.design, sizeof h.design))) + "\n";
        out += "  libent part " + quoted(std::string(h.part, strnlen(h.part, sizeof h.part))) +
               txtFormat(256, " flags %u size %u offset %u\n", unsigned(h.libFlags), h.libSize, h.libOffset);
        for (const std::string& t : sec.texts) out += "  text " + quoted(t) + "\n";
        // Ordinals are looked up only within this section. emplace keeps the first record when an
        // ordinal repeats. The pointers stay valid because sec.symbols is not changed while they
        // are used.
        std::map<uint32_t, const SymbolRecord*> byOrd;
        for (const SymbolRecord& s : sec.symbols) {
            byOrd.emplace(s.ord, &s);
            out += txtFormat(256, "  sym %u ", unsigned(s.ord)) + quoted(s.name) + " " + quoted(s.ext) +
                   txtFormat(256, " pin %u type %u flags 0x%02x demorg %u ff %u\n", unsigned(s.pin), unsigned(s.type),
                          unsigned(s.flags), unsigned(s.demorg), unsigned(s.ff));
        }
        if (sec.endRecord) out += "  end of symbols\n";
        // Equations: a target record, its tokens, .pend.
        std::string line;
        bool open = false;
        // While no equation is open, a token with vbFlagOwn starts "eq NAME =". A .pend token
        // writes out the line. A token outside any equation is listed as stray. Inside an
        // equation, every other token, including one with vbFlagOwn, is appended after a blank.
        for (const TokenRecord& t : sec.tokens) {
            if (!open && (t.flags & vbFlagOwn)) {
                auto it = byOrd.find(t.value);
                line = "  eq " + (it != byOrd.end() ? symbolName(*it->second) : txtFormat(256, "?%u", t.value)) + " =";
                open = true;
                continue;
            }
            if (open && t.tok == vbTokPend) {
                out += line + "\n";
                open = false;
                continue;
            }
            if (!open) {
                out += "  stray " + tokenText(t, byOrd) + "\n";
                continue;
            }
            line += ' ';
        line += tokenText(t, byOrd);
        }
        if (open) out += line + " (no .pend)\n";
        // A separator of 0 means reading stopped before any separator was found.
        out += sec.separator == vbTokXend ? "  .xend\n" : sec.separator == vbTokFini ? "  .fini\n" : "  (file ends)\n";
    }
    return out;
}

std::string vbTextLines(const std::string& text, const std::string& word) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        // This may skip past the end of the line. Then start >= end and the line is ignored, as it
        // is when start is npos. The match is a prefix match, so "sym" also matches a line
        // starting "symbols". For "  eq a = b" and the word "eq", the result is "eq a = b\n".
        const size_t start = text.find_first_not_of(' ', pos);
        if (start < end && text.compare(start, word.size(), word) == 0) out += text.substr(start, end - start) + "\n";
        pos = end + 1;
    }
    return out;
}
