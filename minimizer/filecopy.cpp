// Section by section from VM<id> to VC<id>: headers, texts and symbol
// entries go over as the bytes read; term records are decoded into frames
// so that the minimizer can rewrite their bodies, and encoded again.
#include "filecopy.h"

#include <cstdio>
#include <new>
#include <vector>

#include "errors.h"
#include "files.h"
#include "loop/messages.h"
#include "pass.h"
#include "paths.h"

namespace {

struct CopyState {
    std::string vmName, vcName;  // vcName stays empty until VC<id> is named
    FILE* vmFile = nullptr;
    FILE* vcFile = nullptr;
    uint8_t header[passHeaderSize] = {};
    std::vector<char> texts;
    std::string device;          // slot 4 from the last header
    int sectionCount = 0;
};
CopyState cpy;

// Words read at a time: a body is taken as it arrives, so a count that the
// file does not hold ends in the short read, not in a huge allocation.
constexpr size_t bodyPiece = 32768;

char* jobId() {
    static char none[1];
    none[0] = '\0';
    return passArg(argJobId) ? passArg(argJobId) : none;
}

void readExactly(void* into, size_t size) {
    if (size && std::fread(into, 1, size, cpy.vmFile) != size) errFatal(vmDiskRead, cpy.vmName.c_str());
}

void writeChecked(bool ok) {
    if (!ok) errFatal(vmDiskWrite, cpy.vcName.c_str());
}

template <class V>
void grow(V& v, size_t size, const char* area) {
    try {
        v.resize(size);
    } catch (const std::bad_alloc&) {
        errOutOfMemory(area);
    }
}

}  // namespace

void cpyReset() { cpy = CopyState{}; }

void cpyOpenInput() {
    cpy.vmName = tmpName("VMXXXXXX", jobId());
    cpy.vmFile = fileOpen(cpy.vmName, "rb");
    if (!cpy.vmFile) errFatal(vmCannotOpen, cpy.vmName.c_str());
}

void cpyOpenOutput() {
    cpy.vcName = tmpName("VCXXXXXX", jobId());
    cpy.vcFile = fileOpen(cpy.vcName, "wb");
    if (!cpy.vcFile) errFatal(vmCannotOpen, cpy.vcName.c_str());
}

void cpyReadHeader() {
    readExactly(cpy.header, passHeaderSize);
    const std::span<const uint8_t> h(cpy.header);
    if (recGetNumber(h, pfh::magic) != tfMagic) errFatal(vmInvalidFile, cpy.vmName.c_str());
    grow(cpy.texts, recGetNumber(h, pfh::textlen), "symbol table");
    readExactly(cpy.texts.data(), cpy.texts.size());
}

void cpyRewindInput() {
    if (std::fseek(cpy.vmFile, 0, SEEK_SET) != 0) errFatal(vmDiskRead, cpy.vmName.c_str());
}

void cpyCopySectionHead() {
    cpyReadHeader();
    writeChecked(tfWriteBytes(cpy.vcFile, cpy.header, passHeaderSize));
    if (!cpy.texts.empty()) writeChecked(tfWriteBytes(cpy.vcFile, cpy.texts.data(), cpy.texts.size()));
    cpy.device = recGetText(cpy.header, pfh::part);
    passSetArg(argDeviceName, cpy.device.data());
    std::vector<char>().swap(cpy.texts);
    std::vector<uint8_t> entries;
    grow(entries, size_t(recGetNumber(cpy.header, pfh::nsym)) * tfEntrySize, "symbol table");
    readExactly(entries.data(), entries.size());
    if (!entries.empty()) writeChecked(tfWriteBytes(cpy.vcFile, entries.data(), entries.size()));
    ++cpy.sectionCount;
}

int cpyReadRecord(TermFrame& frame) {
    uint8_t head[tfFrameHeaderSize];
    readExactly(head, sizeof head);
    frame.header = tfDecodeFrameHeader(head);
    frame.body.clear();
    if (frame.header.fflags & tfEndOfSection) return cpyEndOfSection;
    if (frame.header.fflags & tfEndOfFile) return cpyEndOfFile;
    const size_t words = size_t(frame.header.cnt) * tfRowWords(frame.header.nvar);
    std::vector<uint8_t> bytes;
    for (size_t done = 0; done < words;) {
        const size_t n = std::min(bodyPiece, words - done);
        grow(bytes, 2 * n, "frame allocation");
        readExactly(bytes.data(), bytes.size());
        grow(frame.body, done + n, "frame allocation");
        for (size_t i = 0; i < n; ++i) frame.body[done + i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        done += n;
    }
    return cpyRecord;
}

void cpyWriteRecord(const TermFrame& frame) {
    const size_t words = size_t(frame.header.cnt) * tfRowWords(frame.header.nvar);
    writeChecked(tfWriteFrameHeader(cpy.vcFile, frame.header));
    // A body shorter than its count would be a minimizer fault: the missing
    // words go out as 0 rather than as bytes beyond the body.
    const size_t have = std::min(words, frame.body.size());
    if (have) writeChecked(tfWriteFrameBody(cpy.vcFile, frame.body.data(), have));
    if (have < words) {
        std::vector<uint16_t> zeros(words - have, 0);
        writeChecked(tfWriteFrameBody(cpy.vcFile, zeros.data(), zeros.size()));
    }
}

void cpyWriteMarker(uint16_t flags) { writeChecked(tfWriteMarker(cpy.vcFile, flags)); }

void cpyFinish() {
    fileClose(cpy.vmFile);
    cpy.vmFile = nullptr;
    if (std::fflush(cpy.vcFile) != 0 || std::ferror(cpy.vcFile)) errFatal(vmDiskWrite, cpy.vcName.c_str());
    FILE* vc = cpy.vcFile;
    cpy.vcFile = nullptr;
    if (fileClose(vc) != 0) errFatal(vmDiskWrite, cpy.vcName.c_str());
    std::remove(cpy.vmName.c_str());
}

void cpyPassThrough() {
    fileClose(cpy.vmFile);
    cpy.vmFile = nullptr;
    cpy.vcName = tmpName("VCXXXXXX", jobId());
    if (std::rename(cpy.vmName.c_str(), cpy.vcName.c_str()) == 0) return;
    std::remove(cpy.vcName.c_str());
    if (std::rename(cpy.vmName.c_str(), cpy.vcName.c_str()) == 0) return;
    errReport(vmCannotOpen, cpy.vcName.c_str());
}

bool cpyNoMinimizing() { return cpy.sectionCount == 0 && cpy.header[pfh::fmt.offset] == ':'; }
int cpySectionCount() { return cpy.sectionCount; }
const std::string& cpyInputName() { return cpy.vmName; }
const std::string& cpyOutputName() { return cpy.vcName; }

void tmpRemoveInput() {
    if (cpy.vmName.empty() && passArg(argJobId)) cpy.vmName = tmpName("VMXXXXXX", jobId());
    if (!cpy.vmName.empty()) std::remove(cpy.vmName.c_str());
}

void tmpRemoveOutput() {
    if (!cpy.vcName.empty()) std::remove(cpy.vcName.c_str());
}
