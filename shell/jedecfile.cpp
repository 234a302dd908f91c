// The header lines of a JEDEC file, written by pass C and read back with the
// fields that hold its fuse map. The header runs from the STX to the first
// '*'; every later '*' ends a field, up to the ETX.
#include "jedecfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "textformat.h"

namespace {

// These control bytes frame the transmission: jfRead starts at the first STX and looks for the ETX
// after it.
constexpr char stx = 2, etx = 3;
// This is the label width that "%-16s" pads to, so jfLineText skips exactly this many columns to
// reach a line's text.
constexpr size_t labelColumns = 16;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A decimal number at p; false when there is none or it does not fit.
bool decimal(std::string_view s, size_t& p, uint32_t& value) {
    // Checking after each digit keeps v below 2^32 before the next multiply, so v * 10 + 9 never
    // overflows the 64-bit value. The text "4294967296" fails at its last digit and leaves value
    // untouched.
    const size_t start = p;
    uint64_t v = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
        v = v * 10 + uint64_t(s[p] - '0');
        if (v > 0xFFFFFFFFu) return false;
        ++p;
    }
    value = uint32_t(v);
    return p > start;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

struct FuseRow {
    uint32_t first;
    std::string_view bits;
};

// The map of the L rows over the default; false for a row that is not one.
bool readMap(const std::vector<FuseRow>& rows, uint32_t nfuses, int defaultValue, uint32_t* crc, uint16_t* sum) {
    // One bit per fuse, rounded up to whole bytes and filled with the F default, so fuses no L row
    // names keep it: 10 fuses give 2 bytes, 0xFF each for F1. The spare high bits of the last byte
    // are also set then, which is why jfFuseCrc and jfFuseSum mask them.
    std::vector<uint8_t> bytes((size_t(nfuses) + 7) / 8, defaultValue ? 0xFF : 0);
    for (const FuseRow& r : rows) {
        uint64_t n = r.first;
        for (char c : r.bits) {
            if (isBlank(c)) continue;
            // Any character but 0, 1 or a blank, or any fuse at or past nfuses, rejects the whole
            // map and not just the row.
            if ((c != '0' && c != '1') || n >= nfuses) return false;
            // Fuse 10 goes to bit 2 of byte 1.
            const uint8_t bit = uint8_t(1u << (n & 7));
            if (c == '1')
                bytes[n >> 3] |= bit;
            else
                bytes[n >> 3] &= uint8_t(~bit);
            ++n;
        }
    }
    *crc = jfFuseCrc(bytes, nfuses);
    *sum = jfFuseSum(bytes, nfuses);
    return true;
}

}  // namespace

std::string jfHeaderSafe(std::string text) {
    for (char& c : text)
        if (c == '*' || c == stx || c == etx) c = ' ';
    return text;
}

std::string jfHeaderLine(const char* label, const std::string& text) {
    return txtFormat(512, "%-16s%s\n", label, text.c_str());
}

std::string jfDeviceLine(const std::string& part, const std::string& libRev, unsigned libNumber, unsigned devrev) {
    return txtFormat(512, "%-16s%s  Library %s-%d-%d\n", "Device", part.c_str(), libRev.c_str(), int(libNumber),
                     int(devrev));
}

uint32_t jfFuseCrc(std::span<const uint8_t> bytes, uint32_t nfuses) {
    uint32_t crc = 0xFFFFFFFFu;
    const size_t count = std::min(bytes.size(), (size_t(nfuses) + 7) / 8);
    for (size_t k = 0; k < count; ++k) {
        uint8_t b = bytes[k];
        // Only the bits of the last partial byte that hold fuses count: for 10 fuses, byte 1 is
        // masked with 0x03.
        if (nfuses % 8 && k == nfuses / 8) b = uint8_t(b & ((1u << (nfuses % 8)) - 1));
        crc ^= b;
        // Bitwise reflected CRC-32: 0u - (crc & 1) is all ones when the low bit is set, so the
        // polynomial is XORed in without a branch.
        for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

uint16_t jfFuseSum(std::span<const uint8_t> bytes, uint32_t nfuses) {
    uint16_t sum = 0;
    // Whole bytes are summed with 16-bit wraparound, and a partial last byte is added masked: for
    // 10 fuses that is byte 0 plus byte 1 & 0x03.
    const size_t whole = std::min(bytes.size(), size_t(nfuses / 8));
    for (size_t k = 0; k < whole; ++k) sum = uint16_t(sum + bytes[k]);
    if (nfuses % 8 && whole < bytes.size()) sum = uint16_t(sum + (bytes[whole] & ((1u << (nfuses % 8)) - 1)));
    return sum;
}

JedecFacts jfRead(std::string_view text, bool wantMap, uint32_t maxFuses) {
    JedecFacts f;
    const size_t start = text.find(stx);
    // Without an STX every fact keeps its default, and without a '*' after it the header stays
    // empty.
    if (start == std::string_view::npos) return f;
    const size_t end = text.find(etx, start);
    f.hasEtx = end != std::string_view::npos;
    const size_t star = text.find('*', start);
    if (star == std::string_view::npos) return f;
    for (char c : text.substr(start + 1, star - start - 1))
        if (c != '\r') f.header += c;
    // The header's '*' must come before the ETX. Otherwise there is no transmission checksum or
    // fieldsEnded to check.
    f.complete = f.hasEtx && star < end;
    if (f.complete) {
        // The sum runs from the STX through the ETX, each byte cut to 7 bits, wrapping at 16 bits.
        for (size_t i = start; i <= end; ++i) f.transmitSum = uint16_t(f.transmitSum + (uint8_t(text[i]) & 127));
        uint32_t sum = 0;
        size_t i = end + 1;
        // At most four hex digits are taken. A fifth digit stops the loop and then counts as
        // trailing text, so it makes the checksum malformed.
        for (; i < text.size() && i - end <= 4 && hexDigit(text[i]) >= 0; ++i)
            sum = sum * 16 + uint32_t(hexDigit(text[i]));
        const size_t digits = i - end - 1;
        // Blanks and one end-of-file byte (Ctrl-Z, as DOS tools append) may follow.
        while (i < text.size() && isBlank(text[i])) ++i;
        if (i < text.size() && text[i] == '\x1a') ++i;
        while (i < text.size() && isBlank(text[i])) ++i;
        f.hasTransmit = digits == 4 && i == text.size();
        // With no digits and nothing after the ETX, the file is neither carrying a checksum nor
        // malformed.
        f.transmitMalformed = (digits != 0 && digits != 4) || i != text.size();
        f.transmit = uint16_t(sum);
        // Searching back from the ETX always finds at least the header's '*', because star < end
        // here.
        const size_t lastStar = text.rfind('*', end);
        f.fieldsEnded = std::all_of(text.begin() + lastStar + 1, text.begin() + end, isBlank);
    }
    // The body starts at the header's '*'. When the ETX is missing it runs to the end of the text,
    // so the fields are still scanned.
    const std::string_view body = text.substr(star, f.complete ? end - star : std::string_view::npos);

    int defaultValue = 0;
    bool rowsValid = true;
    std::vector<FuseRow> rows;
    // The bound p <= size lets a last field without a closing '*' be read too. In that case next =
    // size and p then passes the end.
    for (size_t p = 1; p <= body.size();) {
        size_t next = body.find('*', p);
        if (next == std::string_view::npos) next = body.size();
        const std::string_view field = body.substr(p, next - p);
        p = next + 1;
        size_t i = 0;
        while (i < field.size() && isBlank(field[i])) ++i;
        if (i >= field.size()) continue;
        const char id = upper(field[i++]);
        // Only QF is read; other Q fields are ignored. A count with no digits, or one that
        // overflows, leaves hasFuseCount false.
        if (id == 'Q' && i < field.size() && upper(field[i]) == 'F') {
            ++i;
            f.hasFuseCount = decimal(field, i, f.fuseCount);
        } else if (id == 'F') {
            // Only 0 or 1 changes the default, and a later F field overrides an earlier one.
            if (i < field.size() && (field[i] == '0' || field[i] == '1')) defaultValue = field[i] - '0';
        } else if (id == 'L') {
            uint32_t first = 0;
            // An L field without a number keeps any map from being read.
            if (!decimal(field, i, first)) rowsValid = false;
            rows.push_back(FuseRow{first, field.substr(i)});
        } else if (id == 'C') {
            uint32_t sum = 0;
            int digits = 0;
            // The loop reads up to five digits, so "C12345" gives digits 5 and no checksum.
            for (; i < field.size() && hexDigit(field[i]) >= 0 && digits < 5; ++i, ++digits)
                sum = sum * 16 + uint32_t(hexDigit(field[i]));
            f.hasChecksum = digits == 4;
            f.checksum = uint16_t(sum);
        }
    }
    if (wantMap && rowsValid && f.hasFuseCount && f.fuseCount <= maxFuses)
        f.mapRead = readMap(rows, f.fuseCount, defaultValue, &f.fuseCrc, &f.fuseSum);
    return f;
}

std::string jfFindLine(const JedecFacts& facts, const char* label) {
    const std::string head = txtFormat(64, "%-16s", label);
    const std::string& h = facts.header;
    for (size_t p = 0; p < h.size();) {
        size_t eol = h.find('\n', p);
        if (eol == std::string::npos) eol = h.size();
        // The first line whose start matches the padded label wins.
        if (h.compare(p, head.size(), head) == 0) return h.substr(p, eol - p);
        p = eol + 1;
    }
    return "";
}

std::string jfLineText(const JedecFacts& facts, const char* label) {
    const std::string line = jfFindLine(facts, label);
    return line.size() > labelColumns ? txtPrintable(std::string_view(line).substr(labelColumns)) : "";
}

bool jfLineIs(const JedecFacts& facts, const char* label, const std::string& text) {
    const std::string line = jfFindLine(facts, label);
    if (line.empty()) return false;
    std::string wanted = jfHeaderLine(label, jfHeaderSafe(text));
    // A line of 511 characters or more was cut before its newline, so only the prefix the writer
    // kept can be compared.
    if (!wanted.empty() && wanted.back() == '\n') {
        wanted.pop_back();
        return line == wanted;
    }
    return line.compare(0, wanted.size(), wanted) == 0;
}

bool jfDeviceIs(const JedecFacts& facts, const std::string& part) {
    const std::string text = jfLineText(facts, "Device");
    const std::string wanted = part + "  Library ";
    // Without the empty check, an empty part would match any device line whose text begins "
    // Library ".
    return !part.empty() && text.compare(0, wanted.size(), wanted) == 0;
}

bool jfReadHead(const std::string& path, size_t limit, std::string* text) {
    text->clear();
    // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps a FIFO from blocking the open.
    // fstat then refuses anything that is not a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        text->resize(limit);
        size_t got = 0;
        // Reading stops at the limit or at end of file. Any read error empties the text and
        // returns false.
        for (ssize_t n; got < limit && (n = read(fd, text->data() + got, limit - got)) != 0; got += size_t(n))
            if (n < 0) {
                ok = false;
                break;
            }
        text->resize(ok ? got : 0);
    }
    close(fd);
    return ok;
}
