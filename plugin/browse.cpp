// Option bits to picker flags, and the picker call.
#include "browse.h"

#include "msgbox.h"

bool BrowseForDirectory(const std::string& startFolder, const std::string& title, const std::string& statusText,
                        std::string& folder, unsigned options) {
    static const UINT flags[6] = {BIF_BROWSEFORCOMPUTER, BIF_BROWSEFORPRINTER,  BIF_DONTGOBELOWDOMAIN,
                                  BIF_RETURNFSANCESTORS, BIF_RETURNONLYFSDIRS, BIF_STATUSTEXT};
    FolderRequest request;
    request.title = title;
    request.status = statusText;
    request.start = startFolder;
    // Option bit n selects the nth flag in the table: options 0x14, bits 2 and 4, give
    // BIF_DONTGOBELOWDOMAIN | BIF_RETURNONLYFSDIRS. Bits above 5 are ignored.
    for (unsigned bit = 0; bit < 6; ++bit)
        if (options & (1u << bit)) request.flags |= flags[bit];
    // The choice goes into a local first, so folder is left untouched on cancel.
    std::string chosen;
    if (!BrowseForFolder(request, &chosen)) return false;
    folder = chosen;
    return true;
}
