#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recovery/recovery_file.h"
#include "recovery/recovery_writer.h"
#include "recovery/trusted_folder.h"

namespace palvero {

// Where the copy is kept at the moment.
enum class CopyPlace {
    First,     // the folder it was started in
    Fallback,  // the second folder, after the first failed
    Nowhere,   // neither could be written
};

// A recovery copy kept in the first of two folders that takes it. When a
// write fails where the copy is (a full disk, a failing one, a folder taken
// away), the whole journal so far, read back from the copy still open, and
// the new records are written as a new copy: in the first folder again, or
// else in the second, opened only then with the same checks as the first.
// Once the new copy is durable the old one is removed, so that the next
// start finds the text once. While neither folder takes it, every later
// write tries both again, first folder first.
//
// Every change of place is reported to `moved`, on the writer's thread;
// nothing is reported while the copy stays where it is, so a disk that
// stays full is told of once.
class FallbackRecoveryFile : public RecoverySink {
public:
    FallbackRecoveryFile(TrustedFolder first, std::function<TrustedFolder()> openFallback,
                         const std::string& name, std::function<void(CopyPlace)> moved);

    bool Replace(const std::vector<std::string>& chunks) override;
    bool Append(const std::vector<std::string>& chunks) override;
    bool Remove() override;
    bool Keep() override;

private:
    enum class Write { Replace, Append, Keep };
    bool Put(Write how, const std::vector<std::string>& chunks);
    // The copy's file in the folder of `place`, the second folder opened on
    // first use; nullptr where that folder is refused.
    RecoveryFile* FileAt(CopyPlace place);
    void MoveTo(CopyPlace place);

    std::unique_ptr<RecoveryFile> first_;
    std::unique_ptr<RecoveryFile> fallback_;
    std::function<TrustedFolder()> openFallback_;
    bool fallbackTried_ = false;
    std::string name_;
    std::function<void(CopyPlace)> moved_;
    CopyPlace place_ = CopyPlace::First;
    // The file whose open copy holds the last journal written whole, read
    // back when the copy has to move; stays while the copy is nowhere.
    RecoveryFile* holder_ = nullptr;
};

}  // namespace palvero
