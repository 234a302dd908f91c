// Streams a pass opens: text files are written with CR LF; every stream is
// noted so a fatal error (and pass C's end) can close what is still open.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

// mode as for fopen. A file opened for writing ("w") that is a symbolic
// link is replaced by a file of its own, never written through the link;
// one opened for appending ("a") must not be a link (null, errno ELOOP). A
// link to a character device (/dev/null) is written through.
// While outputs are staged (fileStageOutputs), a file opened for writing is
// written under a temporary name beside it instead and takes its own name
// only at fileCommitOutputs; opening a staged name for reading reads what
// was written so far.
FILE* fileOpen(const std::string& path, const char* mode);
// A regular file (or a link to one) opened for reading, binary; anything
// else (a FIFO, a device, a directory) is refused at once, without waiting,
// and sets *notRegular. Null when it cannot be opened.
FILE* fileOpenRegular(const std::string& path, bool* notRegular);
// A temporary file, binary: whatever stands under the name (a file or a
// link) is removed and a new file created exclusively, so that nothing is
// ever written elsewhere through a link planted under the name.
FILE* fileCreateNew(const std::string& path);
int fileClose(FILE* stream);
// Closes every stream the pass opened; staged outputs not committed yet
// are removed, so a pass that fails leaves none of its outputs behind.
void fileCloseAll();
bool fileIsOpen(FILE* stream);

// Staged outputs: an output replaces the file of its name (a file, a link
// of either kind) only once it is complete, and a pass that fails or is
// interrupted by SIGINT, SIGTERM or SIGHUP leaves the earlier file as it
// was. A name that is a character device (or a link to one) is written
// directly, as it reaches no file.
void fileStageOutputs();
// Renames every staged output to its name, all or none: the file under
// each name is kept until every rename has succeeded, and when one fails
// (or a name holds what cannot give way, a directory, an immutable file)
// every name holds again what it held, and the temporaries go. The outputs
// named in last are renamed after every other (the JEDEC files: a new one
// means that every other output of the call is new, also when the process
// is killed among the renames). The staging ends. Returns the name that could
// not be replaced, or an empty text.
std::string fileCommitOutputs(const std::vector<std::string>& last = {});
// A complete output under a temporary name beside its own, to take its name.
struct FileRename {
    std::string temp, name;
};
// Renames every temporary to its name, in order, all or none, with the
// guarded signals held: the file (or link) under each name is kept under a
// second name until every rename has succeeded; when one fails (or a name
// holds what cannot give way, a directory, an immutable file) every name
// holds again what it held. Returns the name that could not be replaced,
// or an empty text; the temporaries of a failure are the caller's.
std::string fileRenameAll(const std::vector<FileRename>& outputs);
// Removes the staged temporaries, closing those still open; the staging
// ends.
void fileDiscardOutputs();
bool fileStaging();
// An output abandoned on the way: a staged one loses its temporary; one
// whose temporary a failed call already discarded keeps the file under its
// name (the last good one); any other name is removed when it is a file or
// a link.
void fileRemoveOutput(const std::string& path);
// Replaces the file under name by a copy of the file from: written beside
// it under a temporary name and renamed over it, so that a link under the
// name is replaced, never written through, and a reader finds either the
// earlier file or the whole copy. A name that reaches a character device
// gets the bytes of from after the first skip, written directly. False
// when it could not (errno set); the name then holds what it held.
bool fileReplaceWithCopy(const std::string& from, const std::string& name, long long skip);
// Removes from dir each regular file named stem + "<process id>-<n>" + one
// of the endings, exactly (the empty text: nothing after the number), whose
// process no longer exists: the temporaries of runs ended by force (kill
// -9, a crash). Any other name stays, whatever it holds. So too the earlier
// files a commit kept (".vornkept<pid>-<n>") of a process gone after it
// renamed every output of dir: one beside a temporary of its process (any
// run's: dots and letters, "<pid>-<n>", an extension or none) is of a
// commit cut short, may be an output's only copy, and stays with that
// process's temporaries. A name of a live process (another run's, also
// another user's, or this one's) stays.
void fileRemoveStale(const std::string& dir, const char* stem, const std::vector<std::string>& endings);
// The process id of a name that begins stem + "<pid>-", and where the name
// goes on after the '-' (*after); 0 for a name that does not begin so.
pid_t filePidAfterStem(const char* name, const char* stem, const char** after);
// The same for the temporaries of pass C's outputs and the listing copies
// in the folder of name, once while outputs are staged (each output's
// folder is swept as it is opened).
void fileSweepBeside(const std::string& name);
// Forgets the discarded outputs of an earlier call (the entry's reset).
void fileReset();
