// Number texts to {value, dcmask} pairs and back. A digit X stands for every
// value of its bits; decimal numbers cannot carry one. The default base is
// hexadecimal; statements switch it and the actions set it back.
#include "numbers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "errors.h"
#include "keywords.h"
#include "symtab.h"

namespace {

constexpr int codeInvalidNumber = 2;
constexpr int codeInvalidSyntax = 7;
constexpr int codeDecimalDontCare = 41;
constexpr int codeInvalidRange = 23;
// A list head counts its nodes in 16 bits: no range may expand beyond that.
constexpr int numListLimit = 0xFFFF;

// base holds a base code (50 is hexadecimal). rangeStart is the pair of the last item made, which
// becomes the lower end of a following range.
struct NumberState {
    int base = tcHex;
    bool bitContext = false;
    TokenList list = {};
    NumberPair rangeStart = {0, 0};
};
NumberState num;

// The token becomes a number of the default base.
NumberPair* makeNumber(TokenNode* t) {
    NumberPair* p = pairNew();
    *p = numParse(tokText(t), num.base);
    t->flags |= tokNum;
    t->tok = static_cast<uint8_t>(num.bitContext ? tcBitNumber : tcNumber);
    t->value.num = p;
    return p;
}

}  // namespace

void numReset() {
    num = NumberState{};
}

void numSetBase(int code) { num.base = code; }
int numBase() { return num.base; }
void numSetBitContext(bool on) { num.bitContext = on; }
bool numBitContext() { return num.bitContext; }
TokenList* numList() { return &num.list; }
void numListEmpty() { tokListClear(&num.list); }

// An unknown base code queues 1008, and a null text gives {0, 0}. An X digit adds 0 to value and
// base - 1 to dcmask, so hex "1X" gives value 0x10 with dcmask 0x0F, and octal "7x" gives value 56
// with dcmask 7. In decimal an X warns 41 and counts as 0.
NumberPair numParse(const char* text, int baseCode) {
    NumberPair p{0, 0};
    uint32_t base;
    switch (baseCode) {
    case tcBinary: base = 2; break;
    case tcDecimal: base = 10; break;
    case tcHex: base = 16; break;
    case tcOctal: base = 8; break;
    default: errQueue(1008, text); return p;
    }
    if (!text) return p;
    // A number must fit its 32 bits, don't-care digits included: a longer
    // one is refused, never taken as another value.
    uint64_t whole = 0;
    bool tooLarge = false, invalid = false;
    for (const char* c = text; *c; ++c) {
        unsigned char ch = static_cast<unsigned char>(*c);
        uint32_t digit, dc = 0;
        if (std::isalpha(ch)) {
            ch = static_cast<unsigned char>(std::toupper(ch));
            if (ch == 'X') {
                digit = 0;
                if (base == 10)
                    errQueueWarning(codeDecimalDontCare, nullptr);
                else
                    dc = base - 1;
            } else {
                digit = ch - 'A' + 10u;
            }
        } else if (std::isdigit(ch)) {
            digit = ch - '0';
        } else {
            // Any other character becomes base + 1, which the check below always rejects.
            digit = base + 1;
        }
        if (digit >= base) {
            errQueue(codeInvalidNumber, text);
            invalid = true;
        }
        p.value = p.value * base + digit;
        p.dcmask = p.dcmask * base + dc;
        if (!tooLarge) {
            // whole counts each X digit at its highest value, so hex "1XXXXXXXX" exceeds 32 bits
            // and queues 2. A text already reported for a bad digit is not reported again.
            whole = whole * base + std::min<uint64_t>(digit + dc, base - 1);
            tooLarge = whole > UINT32_MAX;
        }
    }
    if (tooLarge && !invalid) errQueue(codeInvalidNumber, text);
    return p;
}

// Compares the highest value each pair stands for, so hex 1X (0x1F) equals 1F.
int numCompare(const NumberPair& a, const NumberPair& b) {
    uint32_t x = a.value | a.dcmask, y = b.value | b.dcmask;
    return x < y ? -1 : x > y ? 1 : 0;
}

// Hex when every 4-bit group of dcmask is all set or all clear; else octal when every 3-bit group
// among the low 30 bits is; else binary. dcmask 0x0F gives 16, 0x07 gives 8 and 0x03 gives 2.
int numBestBase(const NumberPair& pair) {
    uint32_t dc = pair.dcmask;
    if (dc == 0) return 16;
    bool hex = true;
    for (int i = 0; i < 8; ++i) {
        uint32_t d = (dc >> (4 * i)) & 0xF;
        if (d != 0 && d != 0xF) hex = false;
    }
    if (hex) return 16;
    for (int i = 0; i < 10; ++i) {
        uint32_t d = (dc >> (3 * i)) & 7;
        if (d != 0 && d != 7) return 2;
    }
    return 8;
}

// Prints value | dcmask, then turns into 'x' each digit whose lowest bit is don't-care; this
// relies on groups being all-or-none, as numBestBase picks them. Value 0x10 with dcmask 0x0F in
// base 16 prints "1f", which becomes "1x". Binary prints all 32 digits unless the value is 0, and
// any base but 2 and 8 prints hex.
std::string numFormat(const NumberPair& pair, int base) {
    uint32_t v = pair.value | pair.dcmask;
    std::string s;
    int bits;
    if (base == 2) {
        bits = 1;
        if (v == 0) {
            s.assign(1, '0');
        } else {
            for (int i = 31; i >= 0; --i) s += ((v >> i) & 1) ? '1' : '0';
        }
    } else {
        char buf[16];
        bits = base == 8 ? 3 : 4;
        std::snprintf(buf, sizeof buf, base == 8 ? "%lo" : "%lx", static_cast<unsigned long>(v));
        s = buf;
    }
    int n = static_cast<int>(s.size());
    for (int k = 0; k < n; ++k) {
        int bit = k * bits;
        if (bit < 32 && (pair.dcmask >> bit) & 1) s[static_cast<size_t>(n - 1 - k)] = 'x';
    }
    return s;
}

std::string numHexText(uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%lx", static_cast<unsigned long>(value));
    return buf;
}

const char* numBaseLetter(int base) {
    switch (base) {
    case 2: return "b";
    case 8: return "o";
    case 10: return "d";
    default: return "h";
    }
}

void numMakeItem(TokenNode* token) { num.rangeStart = *makeNumber(token); }

void numListItem(TokenNode* token) {
    numMakeItem(token);
    tokListAppend(token, &num.list);
}

// Don't-care bits are cleared from the new value. A token without a pair counts as 0 and becomes
// 0xFFFFFFFF; value 5 with no don't-cares becomes 0xFFFFFFFA.
void numNegate(TokenNode* token) {
    const NumberPair old = token->value.num ? *token->value.num : NumberPair{0, 0};
    token->value.num = pairNew();
    *token->value.num = NumberPair{~old.value & ~old.dcmask, old.dcmask};
}

void numListRange(TokenNode* token) {
    // The token is the upper text of a range whose start is the last list item; an empty list is
    // fatal 1032.
    if (!num.list.last) errFatal(1032, nullptr);
    const char* text = tokText(token);
    NumberPair hi = *makeNumber(token);
    NumberPair lo = num.rangeStart;
    int32_t step;
    // The higher end takes its don't-care bits as ones, then both masks are dropped: a start of 1
    // and an end of "1X" run up to 0x1F.
    if (numCompare(hi, lo) < 0) {
        lo.value |= lo.dcmask;
        step = -1;
    } else {
        hi.value |= hi.dcmask;
        step = 1;
    }
    lo.dcmask = hi.dcmask = 0;
    // In a bit context the range is kept as two marked tokens instead of being expanded.
    if (num.bitContext) {
        num.list.last->tok = tcRangeStart;
        token->tok = tcRangeEnd;
        *token->value.num = hi;
        tokListAppend(token, &num.list);
        return;
    }
    // The end token is freed, and each value after the start up to the end is appended with its
    // kind and flags. A list holding 3 with an end of 6 gets 4, 5, 6; from 6 down to 3 it gets 5,
    // 4, 3.
    const uint8_t code = token->tok, flags = token->flags;
    tokFree(token);
    for (uint32_t v = lo.value; v != hi.value;) {
        v += static_cast<uint32_t>(step);
        // Once the list holds 0xFFFF nodes the expansion stops with error 23; the values appended
        // so far stay.
        if (num.list.count >= numListLimit) {
            errQueue(codeInvalidRange, text);
            return;
        }
        TokenNode* t = tokNew();
        t->tok = code;
        t->flags = flags;
        t->value.num = pairNew();
        *t->value.num = NumberPair{v, 0};
        tokListAppend(t, &num.list);
    }
}

// The text is looked up in the prefix table in any case. An unknown prefix queues 7, and the token
// is freed either way.
void numBasePrefix(TokenNode* token) {
    const KeywordEntry* e = lexFindInTable(lexPrefixes, lexPrefixCount, tokText(token));
    if (e)
        num.base = e->code;
    else
        errQueue(codeInvalidSyntax, tokText(token));
    tokFree(token);
}
