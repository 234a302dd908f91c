// Output names after the source and temporary names after the job id.
#pragma once

#include <string>

std::string pathDirPart(const std::string& path);
std::string pathMakeName(const std::string& dir, const std::string& source, const std::string& ext);
// The base of the files named after a design (JEDEC, HL, hex): the design
// name as the intermediate files carry it (28 characters) and pass C takes
// it (cut at its first white space), without directory or ".pld".
std::string pathDesignBase(const std::string& design);
void pathSplit(const std::string& path, std::string* dir, std::string* base, std::string* ext);
// template: eight characters "VAXXXXXX"; jobId may be changed in place (pass A).
void tmpMakeName(char* name, char* jobId);
std::string tmpName(const char* tmpl, char* jobId);
