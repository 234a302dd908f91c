// The JEDEC writer. Every byte from STX up to and including ETX is added to
// the transmission checksum masked with 127; a line end is written as CR LF
// and so counts 10 + 13.
#include "jedec.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "errors.h"
#include "files.h"
#include "fusemap.h"
#include "jedecfile.h"
#include "messages.h"
#include "output.h"
#include "pass.h"
#include "paths.h"
#include "view.h"
#include "textformat.h"

namespace {

constexpr char jedSTX = 2;
constexpr char jedETX = 3;
// The header of a JEDEC file lies within its first bytes: ten lines of at
// most 511 characters.
constexpr size_t jedHeadBytes = 8192;

// A JEDEC file the call wrote (staged until the commit), and the Name text
// of its design, checked again at the commit unless a file of another
// design is no concern there.
struct Written {
    std::string name;
    bool check = false;
    std::string design;
};

struct JedecState {
    FILE* stream = nullptr;
    uint16_t transmit = 0;
    std::vector<Written> written;
};
JedecState jed;

void jedCount(const std::string& text) {
    for (unsigned char c : text) {
        jed.transmit = uint16_t(jed.transmit + (c & 127));
        if (c == '\n') jed.transmit = uint16_t(jed.transmit + 13);
    }
}

void jedPut(const std::string& text) {
    jedCount(text);
    std::fputs(text.c_str(), jed.stream);
}

// A field line: upper case, counted, written.
void jedField(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    jedPut(text);
}

int bitOf(std::span<const uint8_t> bytes, uint32_t n) { return (bytes[n >> 3] >> (n & 7)) & 1; }

void jedHeader(const JedecJob& job) {
    jedPut(std::string(1, jedSTX));
    jedPut("\n");
    jedPut(jedHeaderBlock(job, true));
}

void jedRows(std::span<const uint8_t> bytes, uint32_t nfuses) {
    uint32_t p = 0;
    while (p < nfuses) {
        const uint32_t s = jedNextSetFuse(bytes, p, nfuses);
        if (s >= nfuses) break;
        if (s - p > 31) p += (s - p) & ~31u;
        std::string row = txtFormat(512, "*L%05lu ", static_cast<unsigned long>(p));
        for (uint32_t n = p; n < p + 32 && n < nfuses; ++n) row += char('0' + bitOf(bytes, n));
        row += '\n';
        jedPut(row);
        p += 32;
    }
}

void jedFlush(const std::string& name) {
    if (std::fflush(jed.stream) != 0 || std::ferror(jed.stream)) errFatal(10, name.c_str());
}

}  // namespace

const char* const jedLabelNames[jedLabels] = {"Name", "Partno", "Revision", "Date",
                                              "Designer", "Company", "Assembly", "Location"};

void jedReset() { jed = JedecState{}; }

std::string jedCreatedText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y\n", &tm);
    return buf;
}

std::string jedHeaderBlock(const JedecJob& job, bool safe) {
    std::string out = jfDeviceLine(job.device, job.libRev, job.libNumber, job.devrev);
    out += txtFormat(512, "%-16s%s", "Created", jedCreatedText(job.created).c_str());
    for (int k = 0; k < jedLabels; ++k) {
        const std::string text = jedHeaderText(job.texts, k);
        out += jfHeaderLine(jedLabelNames[k], safe ? jfHeaderSafe(text) : text);
    }
    return out;
}

std::string jedHeaderText(const std::string& block, int k) {
    size_t p = 0;
    for (int i = 0; i < k; ++i) {
        p = block.find('\0', p);
        if (p == std::string::npos) return "";
        ++p;
    }
    if (p >= block.size()) return "";
    size_t end = block.find('\0', p);
    return block.substr(p, end == std::string::npos ? std::string::npos : end - p);
}

std::string jedOutputName(const std::string& sourcePath, const std::string& design, bool fromSource,
                          const char* extension) {
    const std::string dir = pathDirPart(sourcePath);
    if (fromSource) return pathMakeName(dir, sourcePath, extension);
    // The warning completes the table's "using no_name" to the file's name.
    if (design == "no_name") errWarn(9, extension);
    return pathMakeName(dir, design, extension);
}

std::string jedFileName(const JedecJob& job) {
    return jedOutputName(job.sourcePath, job.design, job.nameFromSource, ".jed");
}

uint16_t jedFuseChecksum(std::span<const uint8_t> bytes, uint32_t nfuses) { return jfFuseSum(bytes, nfuses); }

uint32_t jedNextSetFuse(std::span<const uint8_t> bytes, uint32_t from, uint32_t nfuses) {
    for (uint32_t n = from; n < nfuses; ++n) {
        if ((n & 7) == 0 && bytes[n >> 3] == 0 && n + 8 <= nfuses) {
            n += 7;  // a byte of 0: skip its fuses at once
            continue;
        }
        if (bitOf(bytes, n)) return n;
    }
    return nfuses + 1;
}

JedecSums jedWriteStream(FILE* stream, const JedecJob& job, std::span<const uint8_t> bytes, uint32_t nfuses) {
    jed.stream = stream;
    jed.transmit = 0;
    jedHeader(job);
    jedField(txtFormat(512, "*QP%u \n", job.npins));
    jedField(txtFormat(512, "*QF%lu \n", static_cast<unsigned long>(nfuses)));
    jedField(job.security ? "*G1 \n" : "*G0 \n");
    jedField(txtFormat(512, "*F%1d \n", 0));
    if (nfuses > 0) jedRows(bytes, nfuses);
    JedecSums sums;
    sums.fuse = jedFuseChecksum(bytes, nfuses);
    jedField(txtFormat(512, "*C%04x\n*", sums.fuse));
    jedPut(std::string(1, jedETX));
    sums.transmit = jed.transmit;
    if (job.listing) {
        wpMsgFprintf(job.listing, "Jedec Fuse Checksum       (%04x)\n", sums.fuse);
        wpMsgFprintf(job.listing, "Jedec Transmit Checksum   (%04x)\n", sums.transmit);
    }
    jedField(txtFormat(512, "%04x", sums.transmit));
    jed.stream = nullptr;
    return sums;
}

JedecSums jedWrite(const JedecJob& job) {
    const std::string name = jedFileName(job);
    FILE* f = fileOpen(name, "wt");
    if (!f) errFatal(1, name.c_str());
    JedecSums sums;
    try {
        sums = jedWriteStream(f, job, fuseBytes(), fuseCount());
        jed.stream = f;
        jedFlush(name);
        jed.stream = nullptr;
        if (fileClose(f) != 0) errFatal(10, name.c_str());
        jed.written.push_back(Written{name, false, ""});
    } catch (const PassFatal&) {
        // A cut programming file must not be left for a programmer to load.
        if (fileIsOpen(f)) fileClose(f);
        fileRemoveOutput(name);
        throw;
    }
    return sums;
}

JedecJob jedJobOf(const WriterView& v) {
    const DeviceRecord& d = v.device();
    JedecJob job;
    job.sourcePath = v.source;
    job.design = v.sec.design;
    job.nameFromSource = v.options.has(opt::names);
    job.security = v.options.has(opt::security);
    job.listing = v.options.has(opt::listing) ? errListing() : nullptr;
    job.device = v.sec.part;
    job.libRev = v.lib.header.rev;
    job.libNumber = v.lib.header.revnum;
    job.devrev = d.general.devrev;
    job.created = v.started;
    job.texts = v.sec.texts;
    job.npins = d.general.npins;
    return job;
}

namespace {

// The design in the JEDEC file under name when its Name line is not
// design's: the text error 26 gives, the file and that design; empty when
// the file is design's or there is none.
std::string otherDesign(const std::string& name, const std::string& design) {
    std::string head;
    if (!jfReadHead(name, jedHeadBytes, &head)) return "";
    const JedecFacts facts = jfRead(head, false, 0);
    if (jfFindLine(facts, "Name").empty() || jfLineIs(facts, "Name", design)) return "";
    return name + " (" + jfLineText(facts, "Name") + ")";
}

// Whether a file of another design under the job's name is a concern:
// named after the source, the file is the source's own; every design
// without a name shares no_name.jed.
bool mustCheck(const JedecJob& job) { return !job.nameFromSource && job.design != "no_name"; }

}  // namespace

bool jedHoldsOtherDesign(const JedecJob& job) {
    if (!mustCheck(job)) return false;
    const std::string other =
        otherDesign(jedOutputName(job.sourcePath, job.design, false, ".jed"), jedHeaderText(job.texts, 0));
    if (other.empty()) return false;
    errReport(vcmsg::otherDesign, other.c_str());
    return true;
}

void jedWriteSection(const WriterView& v) {
    // The map is built first: a build that fails leaves no file behind.
    if (v.device().general.arch == 9 || !v.mapBuilt()) return;
    const JedecJob job = jedJobOf(v);
    if (jedHoldsOtherDesign(job)) return;
    jedWrite(job);
    jed.written.back().check = mustCheck(job);
    jed.written.back().design = jedHeaderText(job.texts, 0);
}

std::vector<std::string> jedWrittenNames() {
    std::vector<std::string> names;
    for (const Written& w : jed.written) names.push_back(w.name);
    return names;
}

std::vector<std::string> jedWrittenHeldByOthers() {
    std::vector<std::string> others;
    for (const Written& w : jed.written)
        if (w.check)
            if (std::string other = otherDesign(w.name, w.design); !other.empty()) others.push_back(other);
    return others;
}
