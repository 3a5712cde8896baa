#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "files/unique_fd.h"
#include "recovery/recovery_writer.h"

namespace palvero {

// While its program runs, a copy is held by an open file description lock
// (a whole-file write lock, which NFS carries too): another program, in
// another PID namespace or on another machine, cannot take it and so never
// offers the copy as abandoned. The lock goes with the program.
bool HoldCopyLock(int fd);
// Whether a running program holds the copy open on `fd` (any descriptor of
// it, read-only will do).
bool CopyIsHeld(int fd);

// A recovery copy's file in its folder, readable by its owner alone whatever
// the umask. A whole new copy goes to a temporary file beside it, synced and
// renamed over it, so that a crash leaves the old copy or the new one; an
// append is written behind the last good byte, so that an append that failed
// halfway is overwritten by the next one. A copy removed under the program
// (by hand, or by another program that took it for abandoned) is written
// again, whole, on the next write or Keep().
class RecoveryFile : public RecoverySink {
public:
    // The copy `name` in the folder open on `folder` (a checked one): every
    // name is looked up in it, never by a path that could lead elsewhere.
    // Files are opened without following links or waiting (a FIFO put in
    // the copy's place blocks nothing); a temporary file is always new.
    RecoveryFile(UniqueFd folder, const std::string& folderPath, const std::string& name);
    // The same for the folder at `folder` as it is now.
    RecoveryFile(const std::string& folder, const std::string& name);
    ~RecoveryFile() override;
    RecoveryFile(const RecoveryFile&) = delete;
    RecoveryFile& operator=(const RecoveryFile&) = delete;

    const std::string& Path() const { return path_; }

    bool Replace(const std::vector<std::string>& chunks) override;
    bool Append(const std::vector<std::string>& chunks) override;
    bool Remove() override;
    bool Keep() override;

    // The journal written so far, read back from the open copy (which still
    // holds it when its name was taken away or the disk is full); false when
    // there is no copy.
    bool ReadBack(std::string& bytes) const;

private:
    void Close();
    int CreateTemporary() const;
    // Whether the copy's file has no name any more.
    bool Removed() const;
    // Writes the journal so far, read back from the open file, and `chunks`
    // as a whole new copy.
    bool Rewrite(const std::vector<std::string>& chunks);
    // Makes a rename or removal in the folder durable.
    bool SyncFolder() const;

    UniqueFd folder_;
    std::string name_;
    std::string temporary_;
    std::string path_;
    int fd_ = -1;
    off_t end_ = 0;
};

}  // namespace palvero
