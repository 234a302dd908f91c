// The POF writer. The array of every max5 device is written as the
// EPM5032's: its macrocells of ten rows of 144 fuses go eight to an array
// byte in the macrocell order of the part, the column fuses eight to a
// column byte, 80 fuses apart.
#include "pof.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "errors.h"
#include "files.h"
#include "pass.h"
#include "road/jedec.h"
#include "road/messages.h"

namespace {

// Fuse n of macrocell m, row r, column x is m × 1440 + r × 144 + x, because each macrocell holds
// ten rows of 144. For example, macrocell 2, row 1, column 3 is fuse 2880 + 144 + 3 = 3027.
constexpr uint32_t macrocellFuses = 1440;
constexpr uint32_t rowFuses = 144;
// The first column fuse. A column byte takes its eight bits from fuses f, f + 80, …, f + 560.
constexpr uint32_t columnFuse = 46080;
// The final packet's single data byte holds the four fuses from here up in its bits 0 to 3.
constexpr uint32_t finalFuse = 46720;
// commentText adds no header item that would bring the comment text to 256 characters or more.
constexpr size_t commentLimit = 256;

// This is where the eight macrocells of array quadrant q begin in macrocells[]. Quadrant 0 uses
// entries 1 to 8, quadrant 1 entries 9 to 16, quadrant 2 entries 25 to 32 and quadrant 3 entries
// 17 to 24.
constexpr int rowGroups[4] = {1, 9, 25, 17};
// Bit value in an array byte for the b-th macrocell of its quadrant. The first macrocell sets 64,
// the fifth sets 1.
constexpr uint8_t arrayBits[8] = {64, 128, 32, 16, 1, 2, 8, 4};
// The part's macrocell number at each position that rowGroups points into.
constexpr int macrocells[33] = {1,  0,  2,  3,  7,  6,  4,  5,  12, 13, 15, 14, 10, 11, 9,  8, 25,
                                24, 26, 27, 31, 30, 28, 29, 20, 21, 23, 22, 18, 19, 17, 16, 1};

// An electrical packet: its six words and where its data bytes come from.
enum class Source { array, column, final, fill };
// The six words are written as they stand. rows × columns data bytes follow them, so the packet
// length is 12 + rows × columns.
struct ElectricalPacket {
    uint16_t a, b, rows, columns, c, flags;
    Source source;
    uint32_t first;  // first array column, or the first column fuse
};
// Packets in file order. The three array packets take columns 0–127, 128–135 and 136–143, together
// all 144 columns of a row. The two column packets start at the first two column fuses.
constexpr ElectricalPacket electrical[7] = {
    {0, 0, 40, 128, 255, 0, Source::array, 0},
    {0, 160, 40, 8, 255, 0, Source::array, 128},
    {0, 173, 40, 1, 255, 0, Source::column, columnFuse},
    {0, 176, 40, 8, 255, 0, Source::array, 136},
    {0, 189, 40, 1, 255, 0, Source::column, columnFuse + 1},
    {40, 255, 1, 1, 15, 0, Source::final, finalFuse},
    {255, 254, 1, 1, 255, 0, Source::fill, 0},
};

// Builds the file in bytes, with multi-byte values little-endian. fuses is a packed bit array:
// fuse n is bit n & 7 of byte n >> 3.
struct Image {
    std::vector<uint8_t> bytes;
    std::span<const uint8_t> fuses;
    uint32_t nfuses = 0;

    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    // Each packet starts with a 16-bit tag followed by a 32-bit length.
    void packet(uint16_t tag, uint32_t length) {
        u16(tag);
        u32(length);
    }
    // The length counts the terminating zero byte written after the characters.
    void text(uint16_t tag, const std::string& s) {
        packet(tag, uint32_t(s.size() + 1));
        for (char c : s) u8(uint8_t(c));
        u8(0);
    }
    // A fuse past nfuses or past the end of the span reads as 0, so a short array leaves the rest
    // of the image blank.
    int fuse(uint32_t n) const {
        if (n >= nfuses || (n >> 3) >= fuses.size()) return 0;
        return (fuses[n >> 3] >> (n & 7)) & 1;
    }
    // Gathers column x of row r from the eight macrocells of quadrant q. For q = 0 and b = 0,
    // macrocells[1] is 0, so fuse r × 144 + x sets bit value 64.
    uint8_t arrayByte(int q, int r, uint32_t x) const {
        uint8_t v = 0;
        for (int b = 0; b < 8; ++b) {
            const uint32_t m = uint32_t(macrocells[rowGroups[q] + b]);
            if (fuse(m * macrocellFuses + uint32_t(r) * rowFuses + x)) v |= arrayBits[b];
        }
        return v;
    }
    // For f = columnFuse the bits come from fuses 46080, 46160, …, 46640.
    uint8_t columnByte(uint32_t f) const {
        uint8_t v = 0;
        for (int b = 0; b < 8; ++b)
            if (fuse(f + 80 * uint32_t(b))) v |= uint8_t(1u << b);
        return v;
    }
    void electricalPacket(const ElectricalPacket& p) {
        // 12 covers the six words. The first array packet is 12 + 40 × 128 = 5132 bytes long.
        packet(7, 12 + uint32_t(p.rows) * p.columns);
        for (uint16_t w : {p.a, p.b, p.rows, p.columns, p.c, p.flags}) u16(w);
        switch (p.source) {
        // Rows 40 = 10 fuse rows × 4 quadrants. A column packet has one column, and its byte for
        // (r, q) starts at first + 2r + 20q. The highest fuse reached is 46081 + 78 + 560 = 46719,
        // just below finalFuse.
        case Source::array:
        case Source::column:
            // data byte (4r + q) x columns + k
            for (int r = 0; r < 10; ++r)
                for (int q = 0; q < 4; ++q)
                    for (uint32_t k = 0; k < p.columns; ++k)
                        u8(p.source == Source::array ? arrayByte(q, r, p.first + k)
                                                     : columnByte(p.first + 2 * uint32_t(r) + 20 * uint32_t(q)));
            break;
        case Source::final: {
            uint8_t v = 0;
            for (int b = 0; b < 4; ++b)
                if (fuse(p.first + uint32_t(b))) v |= uint8_t(1u << b);
            u8(v);
            break;
        }
        // A fill packet carries the single byte 255.
        case Source::fill: u8(255); break;
        }
    }
};

std::string creatorText(const PofJob& job) {
    std::string when = jedCreatedText(job.created);
    // The date text may end in a newline, which would otherwise break the one-line creator packet.
    if (!when.empty() && when.back() == '\n') when.pop_back();
    return "Created by Vorn(QX) 4.8a  Serial# " + job.serial + " on " + when;
}

// "%-12s%s | " per header item, each only while the text stays below 256.
std::string commentText(const std::string& texts) {
    // Each label is padded to at least 12 characters. The first item that would reach the limit
    // ends the text, so no later item is added even if it is shorter.
    std::string out;
    for (int k = 0; k < jedLabels; ++k) {
        std::string label = jedLabelNames[k];
        label.resize(std::max<size_t>(label.size(), 12), ' ');
        const std::string item = label + jedHeaderText(texts, k) + " | ";
        if (out.size() + item.size() >= commentLimit) break;
        out += item;
    }
    return out;
}

}  // namespace

// A reflected CRC step: the low bit of byte XOR crc decides whether the right-shifted crc takes
// the polynomial, once per bit from the lowest.
uint16_t pofCrcByte(uint16_t crc, uint8_t byte) {
    for (int i = 0; i < 8; ++i) {
        const unsigned bit = (byte ^ crc) & 1u;
        crc = uint16_t(crc >> 1);
        if (bit) crc ^= 0x8408;
        byte = uint8_t(byte >> 1);
    }
    return crc;
}

// Writes the header "POF\0", the words 0 and 1, and the packet count. Then come creator, device,
// comment, security (tag 5), the seven electrical packets and the CRC packet: twelve in total,
// matching pofPackets.
std::vector<uint8_t> pofImage(const PofJob& job, std::span<const uint8_t> fuses, uint32_t nfuses) {
    Image img;
    img.fuses = fuses;
    img.nfuses = nfuses;
    for (char c : {'P', 'O', 'F', '\0'}) img.u8(uint8_t(c));
    img.u16(0);
    img.u16(1);
    img.u32(pofPackets);
    img.text(1, creatorText(job));
    img.text(2, "EPM5032");
    img.text(3, commentText(job.texts));
    img.packet(5, 2);
    img.u16(job.security ? 1 : 0);
    for (const ElectricalPacket& p : electrical) img.electricalPacket(p);
    // The CRC covers every byte written so far, the file header included, but not the CRC packet
    // itself.
    uint16_t crc = 65535;
    for (uint8_t b : img.bytes) crc = pofCrcByte(crc, b);
    img.packet(8, 2);
    img.u16(uint16_t(~crc));
    return img.bytes;
}

void pofWrite(const WriterView& v) {
    // Without a built fuse map no file is opened, so an older .pof stays as it was.
    if (!v.mapBuilt()) return;
    PofJob job;
    job.serial = v.serial;
    job.created = v.started;
    job.texts = v.sec.texts;
    job.security = v.options.has(opt::security);
    const std::vector<uint8_t> bytes = pofImage(job, v.fuseBytes(), v.map.nfuses);

    const std::string name = v.besideSource(".pof");
    FILE* f = fileOpen(name, "wb");
    if (!f) errFatal(vcmsg::couldNotOpen, name.c_str());
    // When a write fails, the file is closed only if it is still open, the partial output is
    // removed, and the fatal is passed on.
    try {
        for (uint8_t b : bytes)
            if (std::fputc(b, f) == EOF) errFatal(vcmsg::diskWrite, name.c_str());
        if (std::fflush(f) != 0 || std::ferror(f)) errFatal(vcmsg::diskWrite, name.c_str());
        if (fileClose(f) != 0) errFatal(vcmsg::diskWrite, name.c_str());
    } catch (const PassFatal&) {
        if (fileIsOpen(f)) fileClose(f);
        fileRemoveOutput(name);
        throw;
    }
}
