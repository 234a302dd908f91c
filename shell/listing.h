// Opening the listing <base>.lst: pass A creates it, later passes append.
#pragma once

#include <cstdio>
#include <string>

// Opens the listing and hands it to the message reporter; null on failure.
FILE* lstOpenListing(const std::string& path, bool append);
const std::string& lstName();
void lstReset();
