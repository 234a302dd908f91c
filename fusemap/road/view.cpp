// The file names of the writers' view.
#include "view.h"

#include "jedec.h"
#include "paths.h"

std::string WriterView::besideSource(const char* ext) const {
    return pathMakeName(pathDirPart(source), source, ext);
}

std::string WriterView::downloadName(const char* ext) const {
    return jedOutputName(source, sec.design, options.has(opt::names), ext);
}
