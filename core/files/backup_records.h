#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace palvero {

// A backup of a file's old bytes that a save by copying made beside it and
// has not removed: the save was killed, or could not put the old bytes back.
struct LeftBackup {
    std::string file;    // the file written over, as the kernel names it
    std::string backup;  // the backup beside it
    // Which file was written over, so that it is known by any of its names.
    dev_t fileDevice = 0;
    ino_t fileInode = 0;
    // The backup as it was made: a name that holds another file since is
    // not ours to speak of.
    dev_t backupDevice = 0;
    ino_t backupInode = 0;
    std::string record;  // the record's name in its folder
};

// $XDG_STATE_HOME/palvero/backups, or ~/.local/state/palvero/backups when
// XDG_STATE_HOME is unset, empty or relative; empty when there is no home.
std::string BackupRecordsFolderPath();

// One small file per backup in a private folder of the user's state, kept
// from before the file is touched until the save that made the backup
// removes it. A save killed midway leaves its record, which is how a later
// start learns where the old bytes are.
class BackupRecords {
public:
    // `folder` is made (0700) when first needed; empty means no records.
    explicit BackupRecords(std::string folder) : folder_(std::move(folder)) {}

    // Notes a backup made and synced beside its file; gives the record's
    // name, or empty when the folder cannot be used (the save goes on: the
    // backup is still beside the file).
    std::string Note(const LeftBackup& backup) const;
    // The backup was removed: its record goes.
    void Forget(const std::string& record) const;
    // The backups still where their records say; records of backups gone
    // (removed by the operator, or before the record was) go.
    std::vector<LeftBackup> Left() const;

private:
    // The folder, opened; -1 when it is missing, or is not this user's
    // alone (another user could plant or remove records).
    int OpenFolder(bool create) const;

    std::string folder_;
};

}  // namespace palvero
