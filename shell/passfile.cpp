// Field access on the records of the intermediate files and the codec of
// `PassFileHeader`, field by field from the offset table of passfile.h.
#include "passfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A field counts only when it lies wholly inside the record; for example, offset 10 and width 4
// need at least 14 bytes. Each accessor below does nothing, or yields zero or an empty text, for a
// field that runs past the end.
bool fits(size_t size, const RecField& f) { return size_t(f.offset) + f.width <= size; }

template <size_t N>
void getBytes(std::span<const uint8_t> rec, const RecField& f, char (&out)[N]) {
    // The array is zeroed first, so a field that does not fit leaves it all zeros. At most N bytes
    // are copied: a field at least N bytes wide fills the whole array from the record.
    static_assert(N > 0);
    std::memset(out, 0, N);
    if (!fits(rec.size(), f)) return;
    std::memcpy(out, rec.data() + f.offset, std::min<size_t>(N, f.width));
}

}  // namespace

void recPutNumber(std::span<uint8_t> rec, const RecField& f, uint32_t value) {
    if (!fits(rec.size(), f)) return;
    // Numbers are stored low byte first, and only up to four bytes are written. For example,
    // 0x1234 in a 2-byte field becomes 34 12, and in a 1-byte field only 34.
    for (uint16_t i = 0; i < f.width && i < 4; ++i) rec[f.offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t recGetNumber(std::span<const uint8_t> rec, const RecField& f) {
    if (!fits(rec.size(), f)) return 0;
    uint32_t v = 0;
    // This mirrors recPutNumber: the bytes are read low byte first, and at most four of them
    // count.
    for (uint16_t i = 0; i < f.width && i < 4; ++i) v |= uint32_t(rec[f.offset + i]) << (8 * i);
    return v;
}

void recPutText(std::span<uint8_t> rec, const RecField& f, const char* text, size_t maxChars) {
    if (!fits(rec.size(), f)) return;
    // The whole field is cleared first. A null text then leaves it all zeros, and a shorter text
    // is followed by zeros.
    std::memset(rec.data() + f.offset, 0, f.width);
    size_t n = text ? std::strlen(text) : 0;
    // The copy is the smallest of the text's length, maxChars and the width. A text that fills the
    // field has no terminator, which recGetText handles by stopping at the width.
    n = std::min({n, maxChars, size_t(f.width)});
    if (n) std::memcpy(rec.data() + f.offset, text, n);
}

void recPutBytes(std::span<uint8_t> rec, const RecField& f, const char* bytes) {
    if (!fits(rec.size(), f)) return;
    // Exactly the field's width is copied, so bytes must hold at least that many.
    std::memcpy(rec.data() + f.offset, bytes, f.width);
}

std::string recGetText(std::span<const uint8_t> rec, const RecField& f) {
    if (!fits(rec.size(), f)) return {};
    const char* p = reinterpret_cast<const char*>(rec.data() + f.offset);
    return std::string(p, strnlen(p, f.width));
}

void pfEncodeHeader(const PassFileHeader& h, uint8_t out[passHeaderSize]) {
    std::span<uint8_t> rec(out, passHeaderSize);
    // Zeroing first leaves any byte that no field covers at zero.
    std::memset(out, 0, passHeaderSize);
    recPutNumber(rec, pfh::magic, h.magic);
    recPutNumber(rec, pfh::version, h.version);
    recPutNumber(rec, pfh::nsym, h.nsym);
    recPutBytes(rec, pfh::fmt, h.fmt);
    recPutBytes(rec, pfh::design, h.design);
    recPutBytes(rec, pfh::part, h.part);
    recPutNumber(rec, pfh::libFlags, h.libFlags);
    recPutNumber(rec, pfh::libSize, h.libSize);
    recPutNumber(rec, pfh::libOffset, h.libOffset);
    recPutNumber(rec, pfh::textlen, h.textlen);
    recPutNumber(rec, pfh::mapKind, h.mapKind);
    recPutNumber(rec, pfh::fuseSum, h.fuseSum);
    recPutNumber(rec, pfh::nfuses, h.nfuses);
    recPutNumber(rec, pfh::fuseCrc, h.fuseCrc);
}

PassFileHeader pfDecodeHeader(std::span<const uint8_t, passHeaderSize> in) {
    PassFileHeader h;
    h.magic = static_cast<uint16_t>(recGetNumber(in, pfh::magic));
    h.version = static_cast<uint16_t>(recGetNumber(in, pfh::version));
    h.nsym = static_cast<uint16_t>(recGetNumber(in, pfh::nsym));
    getBytes(in, pfh::fmt, h.fmt);
    getBytes(in, pfh::design, h.design);
    getBytes(in, pfh::part, h.part);
    h.libFlags = static_cast<uint8_t>(recGetNumber(in, pfh::libFlags));
    h.libSize = recGetNumber(in, pfh::libSize);
    h.libOffset = recGetNumber(in, pfh::libOffset);
    h.textlen = static_cast<uint16_t>(recGetNumber(in, pfh::textlen));
    h.mapKind = static_cast<uint16_t>(recGetNumber(in, pfh::mapKind));
    h.fuseSum = static_cast<uint16_t>(recGetNumber(in, pfh::fuseSum));
    h.nfuses = recGetNumber(in, pfh::nfuses);
    h.fuseCrc = recGetNumber(in, pfh::fuseCrc);
    return h;
}

bool recReadWholeFile(const std::string& path, std::vector<uint8_t>* data, std::string* error) {
    // data is emptied even when the open fails. After a read error it keeps what was read before
    // the error.
    data->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open " + path;
        return false;
    }
    uint8_t buf[65536];
    // The file is read in 64 KiB pieces until fread returns 0. ferror then tells a read error
    // apart from the end of the file.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) data->insert(data->end(), buf, buf + n);
    const bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) *error = "cannot read " + path;
    return !bad;
}
