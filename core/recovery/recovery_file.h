#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "recovery/recovery_writer.h"

namespace palvero {

// A recovery copy's file in its folder, readable by its owner alone whatever
// the umask. A whole new copy goes to a temporary file beside it, synced and
// renamed over it, so that a crash leaves the old copy or the new one; an
// append is written behind the last good byte, so that an append that failed
// halfway is overwritten by the next one.
class RecoveryFile : public RecoverySink {
public:
    RecoveryFile(std::string folder, const std::string& name);
    ~RecoveryFile() override;
    RecoveryFile(const RecoveryFile&) = delete;
    RecoveryFile& operator=(const RecoveryFile&) = delete;

    const std::string& Path() const { return path_; }

    bool Replace(const std::vector<std::string>& chunks) override;
    bool Append(const std::vector<std::string>& chunks) override;
    bool Remove() override;

private:
    void Close();
    // Makes a rename or removal in the folder durable.
    bool SyncFolder() const;

    std::string folder_;
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    off_t end_ = 0;
};

}  // namespace palvero
