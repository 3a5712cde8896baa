#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "recovery/recovery_owner.h"
#include "recovery/recovery_replay.h"
#include "recovery/trusted_folder.h"

namespace palvero {

// $XDG_STATE_HOME/palvero/recovery, or ~/.local/state/palvero/recovery when
// XDG_STATE_HOME is unset, empty or relative (which the XDG base directory
// rules say to ignore); empty when there is no home either.
std::string RecoveryFolderPath();

// Makes the folder ready and opens it, as OpenTrustedFolder() does: another
// user who could change it or a folder above it could have put or replaced
// copies in it, so it is refused. Folders it creates are 0700 whatever the
// umask; one that others may only read is made 0700.
TrustedFolder OpenRecoveryFolder();

// The second folder, for when the first cannot be written (a full disk):
// /var/tmp/palvero-<uid>/recovery. /var/tmp, unlike /tmp, is kept across a
// reboot; the folder of the user's own in it is checked as the first one
// is, so one that another user made there first is refused.
std::string FallbackRecoveryFolderPath();
// Makes it ready and opens it, as OpenRecoveryFolder() does.
TrustedFolder OpenFallbackRecoveryFolder();

// A file name for this program's copy that no other running program shares:
// its pid and start time, and random bits against a pid reused after a
// reboot.
std::string NewRecoveryCopyName(const RecoveryOwner& owner);

// A copy found on the disk, of a program that ended.
struct AbandonedCopy {
    std::string path;
    std::string name;                               // the text's name
    std::chrono::system_clock::time_point written;  // the copy's last write
};

struct RecoveryCopies {
    std::vector<AbandonedCopy> copies;    // newest first
    std::vector<std::string> unreadable;  // paths, left in place
};

// The copies in `folder` whose programs no longer run, and the paths of
// those that cannot be read (anything that is not a regular file of this
// user's among them, never waited on). The copies of running programs, this
// one's included, are left out. Temporary files that programs which ended
// left while replacing their copies are removed. Nothing when the folder is
// not to be trusted.
RecoveryCopies ListAbandonedCopies(const std::string& folder);

// A copy's whole text, or why it has none (Unreadable when the file cannot
// be read).
RecoveredText ReadRecoveryCopy(const std::string& path);
// Removes a copy of a program that ended (restored, or given up for good);
// true when it is gone.
bool RemoveRecoveryCopy(const std::string& path);

}  // namespace palvero
