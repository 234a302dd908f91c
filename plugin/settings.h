// The backup settings, kept in the host's ini file, and the timed backup:
// once the set number of minutes has passed, every open document is saved by
// its own server under a numbered backup name.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* brimstowIniFile = "Hubrik98.ini";
constexpr const char* brimstowSection = "Brimstow";
// The ranges the settings dialog allows; settings read are held to them.
constexpr std::int32_t minBackUpInterval = 1;
constexpr std::int32_t maxBackUpInterval = 28800;
constexpr std::uint16_t minNumberOfBackupFiles = 1;
constexpr std::uint16_t maxNumberOfBackupFiles = 10;

// The folder of the host's program file, with its final separator.
std::string HostProgramFolder();

struct TBrimstowSettings {
    std::int32_t BackUpInterval = 15;  // minutes
    bool SetSaveOn = true;
    bool CreateBackupDirectory = true;
    std::uint16_t NumberOfBackupFiles = 3;
    std::string BackupDirectory = HostProgramFolder();

    void Load();
    void Save() const;
    // Holds the interval and the count to their ranges.
    void Clamp();
    // The backup name of a document for index n ("" when the document has no
    // file name or the backups have no folder).
    std::string BackupName(const std::string& document, int n) const;
    int NextIndex(const std::string& document) const;
    // One tick of the minute timer.
    void TimedBackup();
};

// Ticks since the last backup round or since the dialog was last shown.
int& BrimstowMinuteCounter();
