// Interned texts are kept in order of storage with an index for lookup; a
// mark is the number of texts stored at that time, so a cut drops the
// later ones from the index while their copies stay until the next call.
#include "strstore.h"

#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "errors.h"
#include "messages.h"
#include "tables.h"

namespace {

constexpr size_t nameLimit = 32;

// The copies live in a deque, whose emplace_back keeps earlier elements in place, so every pointer
// handed out and every index key, a view into a copy, stays valid as texts are added.
struct StringState {
    std::deque<std::string> copies;             // every text stored in the run
    std::vector<const char*> order;             // the findable texts, in storage order
    std::unordered_map<std::string_view, const char*> index;
    long bytes = 0;
    bool orderMarked = false;
    size_t orderMark = 0;
    bool callMarked = false;
    size_t callMark = 0;
};
StringState str;

// Drops texts from the newest back to the mark, from both the order and the index; their copies
// remain.
void cutTo(size_t mark) {
    while (str.order.size() > mark) {
        str.index.erase(std::string_view(str.order.back()));
        str.order.pop_back();
    }
}

}  // namespace

void strReset() { str = StringState{}; }

// Interning the same text twice returns the same pointer; bytes counts each new text with its
// terminator.
const char* strIntern(const char* text) {
    if (!text || !*text) return nullptr;
    auto found = str.index.find(std::string_view(text));
    if (found != str.index.end()) return found->second;
    const std::string& copy = str.copies.emplace_back(text);
    str.bytes += static_cast<long>(copy.size() + 1);
    str.order.push_back(copy.c_str());
    str.index.emplace(std::string_view(copy), copy.c_str());
    return copy.c_str();
}

int strStoredCount() { return static_cast<int>(str.order.size()); }
long strStoredBytes() { return str.bytes; }

bool strOrderMarked() { return str.orderMarked; }

// A later mark replaces the earlier one, for the order mark and the call mark alike.
void strMarkOrder() {
    str.orderMarked = true;
    str.orderMark = str.order.size();
}

void strCutToOrderMark() {
    if (str.orderMarked) cutTo(str.orderMark);
}

void strMarkCall() {
    str.callMarked = true;
    str.callMark = str.order.size();
}

void strCutToCallMark() {
    if (str.callMarked) cutTo(str.callMark);
}

// "cnt12" gives "cnt", and "123" gives an empty text.
std::string strStripIndex(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() >= '0' && s.back() <= '9') s.pop_back();
    return s;
}

// ("a", 7) gives "a7"; a result longer than nameLimit keeps its first 32 characters.
std::string strIndexedName(const char* base, int index) {
    std::string s = (base ? base : "") + std::to_string(index);
    if (s.size() > nameLimit) s.resize(nameLimit);
    return s;
}

// Digits up to 'z' (35) are read in either case. "1f" in hex gives 1*16+15 = 31. In octal, "19"
// queues smNumber once and reads as 1*8+0 = 8. A code that is no base queues 1016 and gives 0. The
// value wraps modulo 2^32.
uint32_t strToValue(const char* text, int baseCode) {
    uint32_t base;
    switch (baseCode) {
    case tcHex: base = 16; break;
    case tcOctal: base = 8; break;
    case tcDecimal: base = 10; break;
    case tcBinary: base = 2; break;
    default: errQueue(1016, saLists); return 0;
    }
    uint32_t value = 0;
    bool reported = false;
    for (const char* p = text ? text : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // 99 is at least any base, so a character that is no digit always takes the error branch.
        uint32_t digit = 99;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
        if (digit >= base) {
            if (!reported) errQueue(smNumber, text);
            reported = true;
            digit = 0;
        }
        value = value * base + digit;
    }
    return value;
}

// A count of zero or less gives an empty text.
std::string strFill(int n, char character) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, character); }
