// The term-frame records encoded and decoded field by field from the tables
// of termframe.h, the writers with their flush, the bounded reader and the
// text rendering of a whole file.
#include "termframe.h"
#include "textformat.h"

#include <cstring>

namespace {

// Every record goes out through here. A null stream gives false. The flush after each write makes
// a short write or a stream error show on the call that caused it. A size of 0 writes nothing but
// still flushes and reports the stream's state.
bool writeAll(FILE* f, const void* data, size_t size) {
    if (!f) return false;
    if (size && std::fwrite(data, 1, size, f) != size) return false;
    return std::fflush(f) == 0 && !std::ferror(f);
}

// Each word goes out low byte first, as the field tables' numbers do: 0x1234 becomes 0x34 then
// 0x12.
void putWords(uint8_t* out, const uint16_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = static_cast<uint8_t>(words[i]);
        out[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
}

}  // namespace

void tfEncodeEntry(const SymbolEntry& e, uint8_t out[tfEntrySize]) {
    std::span<uint8_t> rec(out, tfEntrySize);
    // The record is zeroed first, so `link` and every byte past the end of a text stay 0.
    std::memset(out, 0, tfEntrySize);
    recPutText(rec, tfe::name, e.name, tfe::name.width);
    recPutText(rec, tfe::ext, e.ext, tfe::ext.width);
    recPutNumber(rec, tfe::pin, e.pin);
    recPutNumber(rec, tfe::type, e.type);
    recPutNumber(rec, tfe::flags, e.flags);
    recPutNumber(rec, tfe::ord, e.ord);
    recPutNumber(rec, tfe::spare, e.spare);
    recPutNumber(rec, tfe::demorg, e.demorg);
    recPutNumber(rec, tfe::ff, e.ff);
    // The three signed fields go out as their 16-bit pattern: -1, the default of all three,
    // becomes 0xFFFF, which tfDecodeEntry turns back into -1 through its int16_t cast.
    recPutNumber(rec, tfe::lin, static_cast<uint16_t>(e.lin));
    recPutNumber(rec, tfe::lcell, static_cast<uint16_t>(e.lcell));
    recPutNumber(rec, tfe::lptcell, static_cast<uint16_t>(e.lptcell));
    recPutNumber(rec, tfe::extcode, e.extcode);
    // tfe::link stays 0: a binding in memory never reaches the file.
}

SymbolEntry tfDecodeEntry(std::span<const uint8_t, tfEntrySize> in) {
    SymbolEntry e;
    // recGetText stops at a NUL or the field width, so the copies are at most 32 and 10 bytes; the
    // zeroed 33- and 11-byte arrays keep a terminator after them.
    std::string name = recGetText(in, tfe::name), ext = recGetText(in, tfe::ext);
    std::memcpy(e.name, name.data(), name.size());
    std::memcpy(e.ext, ext.data(), ext.size());
    e.pin = static_cast<uint16_t>(recGetNumber(in, tfe::pin));
    e.type = static_cast<uint8_t>(recGetNumber(in, tfe::type));
    e.flags = static_cast<uint8_t>(recGetNumber(in, tfe::flags));
    e.ord = static_cast<uint16_t>(recGetNumber(in, tfe::ord));
    e.spare = static_cast<uint16_t>(recGetNumber(in, tfe::spare));
    e.demorg = static_cast<uint8_t>(recGetNumber(in, tfe::demorg));
    e.ff = static_cast<uint8_t>(recGetNumber(in, tfe::ff));
    e.lin = static_cast<int16_t>(recGetNumber(in, tfe::lin));
    e.lcell = static_cast<int16_t>(recGetNumber(in, tfe::lcell));
    e.lptcell = static_cast<int16_t>(recGetNumber(in, tfe::lptcell));
    e.extcode = static_cast<uint16_t>(recGetNumber(in, tfe::extcode));
    return e;
}

void tfEncodeFrameHeader(const FrameHeader& h, uint8_t out[tfFrameHeaderSize]) {
    std::span<uint8_t> rec(out, tfFrameHeaderSize);
    std::memset(out, 0, tfFrameHeaderSize);
    recPutNumber(rec, tff::fflags, h.fflags);
    recPutNumber(rec, tff::cell, h.cell);
    recPutNumber(rec, tff::nvar, h.nvar);
    recPutNumber(rec, tff::cnt, h.cnt);
    recPutNumber(rec, tff::xorflag, h.xorflag);
    recPutNumber(rec, tff::ptmax, h.ptmax);
}

FrameHeader tfDecodeFrameHeader(std::span<const uint8_t, tfFrameHeaderSize> in) {
    FrameHeader h;
    h.fflags = static_cast<uint16_t>(recGetNumber(in, tff::fflags));
    h.cell = static_cast<uint16_t>(recGetNumber(in, tff::cell));
    h.nvar = static_cast<uint16_t>(recGetNumber(in, tff::nvar));
    h.cnt = static_cast<uint16_t>(recGetNumber(in, tff::cnt));
    h.xorflag = static_cast<uint16_t>(recGetNumber(in, tff::xorflag));
    h.ptmax = static_cast<uint16_t>(recGetNumber(in, tff::ptmax));
    return h;
}

// The header texts follow the 131-byte header directly; with no texts given, textlen zero bytes
// take their place so that the next record still starts where textlen says.
bool tfWriteHeader(FILE* f, const PassFileHeader& h, const char* texts) {
    uint8_t rec[passHeaderSize];
    pfEncodeHeader(h, rec);
    if (!writeAll(f, rec, sizeof rec)) return false;
    if (h.textlen == 0) return true;
    if (texts) return writeAll(f, texts, h.textlen);
    std::vector<char> zeros(h.textlen, 0);
    return writeAll(f, zeros.data(), zeros.size());
}

bool tfWriteEntry(FILE* f, const SymbolEntry& e) {
    uint8_t rec[tfEntrySize];
    tfEncodeEntry(e, rec);
    return writeAll(f, rec, sizeof rec);
}

bool tfWriteEntries(FILE* f, std::span<const SymbolEntry> entries) {
    for (const SymbolEntry& e : entries)
        if (!tfWriteEntry(f, e)) return false;
    return true;
}

bool tfWriteFrameHeader(FILE* f, const FrameHeader& h) {
    uint8_t rec[tfFrameHeaderSize];
    tfEncodeFrameHeader(h, rec);
    return writeAll(f, rec, sizeof rec);
}

bool tfWriteFrameBody(FILE* f, const uint16_t* words, size_t count) {
    // An empty body writes nothing but still flushes, so the stream's state is reported as for any
    // other record.
    if (count == 0) return writeAll(f, nullptr, 0);
    std::vector<uint8_t> bytes(2 * count);
    putWords(bytes.data(), words, count);
    return writeAll(f, bytes.data(), bytes.size());
}

bool tfWriteFrame(FILE* f, const FrameHeader& h, const uint16_t* body) {
    // The body length follows from the header alone: with nvar 20, tfPtbase is ((20 - 1) >> 4) + 2
    // = 3, a row is 9 words, and cnt 4 makes 36 words, 72 bytes.
    return tfWriteFrameHeader(f, h) && tfWriteFrameBody(f, body, size_t(h.cnt) * tfRowWords(h.nvar));
}

bool tfWriteMarker(FILE* f, uint16_t flags) {
    // A marker is a frame header with only `fflags` set and no body; the reader ends a section's
    // frames at it.
    FrameHeader h;
    h.fflags = flags;
    return tfWriteFrameHeader(f, h);
}

bool tfWriteBytes(FILE* f, const void* bytes, size_t size) { return writeAll(f, bytes, size); }

bool tfWriteContents(FILE* f, const TfContents& contents) {
    for (const TfSection& sec : contents.sections) {
        PassFileHeader h = sec.header;
        // textlen is taken from the texts as held, not from the stored header, so the written
        // length matches the bytes that follow.
        h.textlen = static_cast<uint16_t>(sec.texts.size());
        if (!tfWriteHeader(f, h, sec.texts.data()) || !tfWriteEntries(f, sec.entries)) return false;
        for (const TermFrame& fr : sec.frames) {
            FrameHeader fh = fr.header;
            // A frame whose body disagrees with its cnt and nvar ends the write with false before
            // any of its bytes go out; the sections and frames before it are already in the
            // stream.
            if (fr.body.size() != size_t(fh.cnt) * tfRowWords(fh.nvar)) return false;
            if (!tfWriteFrame(f, fh, fr.body.data())) return false;
        }
        // A section read without a marker (marker 0) is written without one.
        if (sec.marker && !tfWriteMarker(f, sec.marker)) return false;
    }
    return true;
}

bool tfReadFile(std::span<const uint8_t> data, TfContents* out, std::string* error) {
    *out = TfContents{};
    error->clear();
    size_t pos = 0;
    auto fail = [&](const std::string& what) {
        *error = what;
        return false;
    };
    for (int n = 0;; ++n) {
        // A file must reach an end-of-file marker: after an end-of-section marker the loop reads
        // another section, so a file that ends there fails here.
        if (data.size() == pos) return fail(txtFormat(512, "section %d: file ends before its header (offset %zu)", n, pos));
        if (data.size() - pos < passHeaderSize)
            return fail(txtFormat(512, "section %d: file ends inside the header (offset %zu)", n, pos));
        // The section is appended before it is checked, so on failure *out keeps what was read so
        // far, the failing section included.
        out->sections.emplace_back();
        TfSection& sec = out->sections.back();
        sec.header = pfDecodeHeader(data.subspan(pos).first<passHeaderSize>());
        pos += passHeaderSize;
        // Only the two magics, that of VM and VC and that of the absolute file, are accepted; the
        // version is not checked.
        if (sec.header.magic != tfMagic && sec.header.magic != tfAbsMagic)
            return fail(txtFormat(512, "section %d: magic %u is neither %u nor %u (offset %zu)", n,
                               unsigned(sec.header.magic), unsigned(tfMagic), unsigned(tfAbsMagic),
                               pos - passHeaderSize));
        if (data.size() - pos < sec.header.textlen)
            return fail(txtFormat(512, "section %d: file ends inside the header texts (offset %zu)", n, pos));
        sec.texts.assign(reinterpret_cast<const char*>(data.data() + pos), sec.header.textlen);
        pos += sec.header.textlen;
        // Each length test compares against the bytes left, data.size() - pos, which cannot
        // underflow because pos never passes data.size().
        for (unsigned i = 0; i < sec.header.nsym; ++i) {
            if (data.size() - pos < tfEntrySize)
                return fail(txtFormat(512, "section %d: file ends inside symbol entry %u of %u (offset %zu)", n, i,
                                   unsigned(sec.header.nsym), pos));
            sec.entries.push_back(tfDecodeEntry(data.subspan(pos).first<tfEntrySize>()));
            pos += tfEntrySize;
        }
        for (unsigned k = 0;; ++k) {
            if (data.size() - pos < tfFrameHeaderSize)
                return fail(txtFormat(512, "section %d: file ends inside the header of frame %u (offset %zu)", n, k, pos));
            FrameHeader h = tfDecodeFrameHeader(data.subspan(pos).first<tfFrameHeaderSize>());
            pos += tfFrameHeaderSize;
            // A header with either end bit is a marker: its other fields are ignored and no body
            // follows it. With both bits set, it counts as the end of the file.
            if (h.fflags & (tfEndOfFile | tfEndOfSection)) {
                sec.marker = h.fflags & tfEndOfFile ? tfEndOfFile : tfEndOfSection;
                break;
            }
            size_t words = size_t(h.cnt) * tfRowWords(h.nvar);
            // The check counts in whole words: an odd byte left over cannot be half of a body
            // word.
            if ((data.size() - pos) / 2 < words)
                return fail(txtFormat(512, "section %d: file ends inside the body of frame %u (%u rows, offset %zu)", n,
                                   k, unsigned(h.cnt), pos));
            TermFrame fr;
            fr.header = h;
            fr.body.resize(words);
            for (size_t i = 0; i < words; ++i)
                fr.body[i] = static_cast<uint16_t>(data[pos + 2 * i] | (data[pos + 2 * i + 1] << 8));
            pos += 2 * words;
            sec.frames.push_back(std::move(fr));
        }
        if (sec.marker == tfEndOfFile) {
            // Bytes after the end-of-file marker fail the read, though every section read stays in
            // *out.
            if (pos != data.size()) return fail(txtFormat(512, "%zu bytes after the end marker", data.size() - pos));
            return true;
        }
    }
}

bool tfReadPath(const std::string& path, TfContents* out, std::string* error) {
    *out = TfContents{};
    std::vector<uint8_t> data;
    return recReadWholeFile(path, &data, error) && tfReadFile(data, out, error);
}

namespace {

// One character per variable, variable 0 first, so the leftmost character is column tfColFalse and
// the next one tfColTrue.
std::string bits(const uint16_t* vec, unsigned nvar) {
    std::string s;
    for (unsigned i = 0; i < nvar; ++i) s += tfTestBit(vec, i) ? '1' : '0';
    return s;
}

}  // namespace

std::string tfFormatText(const TfContents& contents) {
    std::string out;
    for (size_t n = 0; n < contents.sections.size(); ++n) {
        const TfSection& sec = contents.sections[n];
        const PassFileHeader& h = sec.header;
        out += txtFormat(512, "section %zu\n", n);
        // The header's text fields may fill their arrays with no NUL, hence strnlen bounded by
        // each array's size.
        out += txtFormat(512, "  header magic=%u version=%u nsym=%u fmt=\"%s\" design=\"%s\"\n", unsigned(h.magic),
                      unsigned(h.version), unsigned(h.nsym),
                      txtPrintable(std::string(h.fmt, strnlen(h.fmt, 16))).c_str(),
                      txtPrintable(std::string(h.design, strnlen(h.design, 29))).c_str());
        out += txtFormat(512, "  libent part=\"%s\" flags=%u size=%u offset=%u textlen=%u\n",
                      txtPrintable(std::string(h.part, strnlen(h.part, 17))).c_str(), unsigned(h.libFlags),
                      unsigned(h.libSize), unsigned(h.libOffset), unsigned(h.textlen));
        // The absolute file's fuse map identity; the other files leave it 0.
        if (h.mapKind != pfMapUnknown || h.fuseSum != 0 || h.nfuses != 0 || h.fuseCrc != 0)
            out += txtFormat(512, "  fusemap kind=%u fusesum=%04x nfuses=%u fusecrc=%08x\n", unsigned(h.mapKind),
                             unsigned(h.fuseSum), unsigned(h.nfuses), unsigned(h.fuseCrc));
        // The texts block is split at each NUL, one line per piece: "ab\0cd" gives "ab" and then
        // "cd" marked as having no terminator, "ab\0" gives only "ab", and two NULs give two empty
        // lines.
        for (size_t i = 0; i < sec.texts.size();) {
            size_t k = strnlen(sec.texts.data() + i, sec.texts.size() - i);
            out += "  text \"" + txtPrintable(sec.texts.substr(i, k)) + "\"";
            if (i + k == sec.texts.size()) out += " (no terminator)";
            out += "\n";
            i += k + 1;
        }
        for (size_t i = 0; i < sec.entries.size(); ++i) {
            const SymbolEntry& e = sec.entries[i];
            out += txtFormat(512, "  entry %zu name=\"%s\" ext=\"%s\" pin=%u type=%u flags=0x%02x ord=%u demorg=%u ff=%u "
                          "lin=%d lcell=%d lptcell=%d extcode=%u",
                          i, txtPrintable(e.name).c_str(), txtPrintable(e.ext).c_str(), unsigned(e.pin),
                          unsigned(e.type), unsigned(e.flags), unsigned(e.ord), unsigned(e.demorg), unsigned(e.ff),
                          int(e.lin), int(e.lcell), int(e.lptcell), unsigned(e.extcode));
            // spare is shown only when it is not 0.
            if (e.spare) out += txtFormat(512, " spare=%u", unsigned(e.spare));
            out += "\n";
        }
        for (size_t k = 0; k < sec.frames.size(); ++k) {
            const TermFrame& fr = sec.frames[k];
            const FrameHeader& fh = fr.header;
            out += txtFormat(512, "  frame %zu fflags=0x%04x cell=%u nvar=%u cnt=%u xorflag=%u ptmax=%u\n", k,
                          unsigned(fh.fflags), unsigned(fh.cell), unsigned(fh.nvar), unsigned(fh.cnt),
                          unsigned(fh.xorflag), unsigned(fh.ptmax));
            // w is the width of one vector, so row[w] is word 0 of `dat`, the row kind, and row[0]
            // and row[2 * w] are the control words of `var` and `pol`.
            const size_t w = tfPtbase(fh.nvar);
            for (unsigned r = 0; r < fh.cnt; ++r) {
                const uint16_t* row = fr.row(r);
                // The bit strings are as long as the frame is wide: no fixed buffer.
                out += txtFormat(512, "    row %u kind=%u", r, unsigned(row[w]));
                out += " var=" + bits(row, fh.nvar) + " dat=" + bits(row + w, fh.nvar) +
                       " pol=" + bits(row + 2 * w, fh.nvar);
                // The other two control words are shown only when either of them is not 0.
                if (row[0] || row[2 * w]) out += txtFormat(512, " ctl=%u,%u", unsigned(row[0]), unsigned(row[2 * w]));
                out += "\n";
            }
        }
        // A section whose file ended before a marker shows "(no marker)"; among the sections
        // tfReadFile gives, only the last one of a failed read ends that way.
        out += sec.marker == tfEndOfFile ? "  end of file\n" : sec.marker == tfEndOfSection ? "  end of section\n"
                                                                                            : "  (no marker)\n";
    }
    return out;
}
