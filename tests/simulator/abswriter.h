// Absolute files for the simulator's tests, written through the shell's
// term-frame records from a readable text form, one item a line ('#' starts
// a comment):
//
//   header part=p16l8 design=demo [magic=N version=N nsym=N textlen=N
//          mapkind=N fusesum=N nfuses=N fusecrc=N]
//   text TEXT               one header text (NUL-ended); the rest of the line
//   pseudo                  the two pseudo-symbols of columns 0 and 1
//   symbol NAME[.EXT] [pin=N type=N flags=N lin=N lcell=N lptcell=N extcode=N demorg=N]
//   frame [cell=N fflags=N nvar=N xorflag=N ptmax=N]
//   row OWNERS : LITERALS [kind=N]
//                           owners and literals by name, NAME.EXT or #column;
//                           a literal written !x is complemented
//   section                 marker: another section follows
//   end                     marker: end of the file
//   cut N                   the file ends after its first N bytes
//
// nsym and textlen default to what the text gives, nvar to nsym, lin,
// lcell and lptcell to -1, a symbol's ord to its index. Numbers may be
// written in hex (0x...). A malformed line throws std::runtime_error.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

std::vector<uint8_t> absBuildBytes(const std::string& text);
void absWriteFile(const std::string& path, const std::string& text);

// The lines that open a design "demo" on the part: its header (with the
// keys of more, when given), the header texts given (none by default) and
// the pseudo-symbols.
inline std::string absHead(const std::string& part, std::initializer_list<const char*> texts = {},
                           const std::string& more = "") {
    std::string head = "header part=" + part + " design=demo" + (more.empty() ? "" : " " + more) + "\n";
    for (const char* t : texts) head += std::string("text ") + t + "\n";
    return head + "pseudo\n";
}
