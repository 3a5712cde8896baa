#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "files/backup_records.h"
#include "files/file_identity.h"

namespace palvero {

// How the new bytes reached the file.
enum class ReplaceMethod {
    // A new file written beside the old one took its place (the usual way):
    // the old file stays whole until the new one is complete on the disk.
    Rename,
    // The bytes were written over the file itself, after a synced backup of
    // the old bytes was made beside it, named after it ("name.txt~"): chosen
    // where a new file could not be the same file (more than one hard link,
    // an owner or group the saver may not give, an extended attribute it may
    // not set).
    Copy,
};

enum class ReplaceFailure {
    None,
    NotRegularFile,  // a folder, FIFO, socket or device is at the path
    ReadOnly,        // the file may not be written
    LinkLoop,        // a loop of links, or more hops than the kernel follows
    NoFolder,        // the folder part of the path leads nowhere
    CannotRead,      // the old file cannot be read, as keeping it needs
    CannotCreate,    // no file can be made beside it
    WriteFailed,     // not every byte could be written (a full disk)
    SyncFailed,      // the file or its folder could not be synced
    RenameFailed,    // the new file could not take the old one's place
    // Copy method only: the old bytes could not be put back; the backup
    // that holds them is kept beside the file, at `keptCopy`.
    RestoreFailed,
};

struct ReplaceOutcome {
    ReplaceFailure failure = ReplaceFailure::None;
    int error = 0;  // errno of the failing call
    ReplaceMethod method = ReplaceMethod::Rename;
    // The file now at the path, when replaced.
    FileIdentity written;
    // The backup's path (its name alone where /proc cannot tell the folder).
    std::string keptCopy;
    bool ok() const { return failure == ReplaceFailure::None; }
};

// `produce` hands the bytes over a piece at a time to the function it is
// given, which tells whether the piece was written; `produce` gives false
// when a piece was not. The pieces go straight to the file: the text is
// never copied whole.
using BytesProducer = std::function<bool(const std::function<bool(std::string_view)>& put)>;

// Replaces the contents of the file the kernel's open() of `path` reaches
// (`path` is bytes: any but NUL, UTF-8 or not). Links stay links and the
// file they name gets the bytes; a dangling link gets the file it names. The
// file keeps its mode, owner, group and extended attributes (POSIX ACLs
// among them); a new file gets 0666 less the umask. Success means the bytes
// and the name are synced to the disk. On failure the old file is byte for
// byte as it was and no temporary file is left. Anything at the path that
// is not a regular file is refused without being opened.
//
// The copy method's backup is named after the file ("name.txt~", else
// "name.txt.~1~" to "name.txt.~99~", cut to fit the longest name the file
// system takes) and never takes a name that exists. It goes once the new
// bytes are synced, or once the old ones are back; else it stays, and so
// does its note in `records` (when given), made before the file is touched.
ReplaceOutcome ReplaceFileContents(const std::string& path, const BytesProducer& produce,
                                   const BackupRecords* records = nullptr);

}  // namespace palvero
