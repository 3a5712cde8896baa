#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace palvero {

// The program that keeps a recovery copy. A process id alone is reused; with
// the process's start time (in clock ticks since boot) and the boot it ran in
// it names one process for good.
struct RecoveryOwner {
    std::int32_t pid = 0;
    std::uint64_t startTime = 0;
    std::string bootId;

    friend bool operator==(const RecoveryOwner&, const RecoveryOwner&) = default;
};

// This process; nothing when /proc cannot tell.
std::optional<RecoveryOwner> ThisProcess();
// The process `pid` as /proc shows it now; false when there is none.
bool ReadProcess(std::int32_t pid, RecoveryOwner& owner);
// Whether the owner is still running: the same pid with the same start time
// in the same boot.
bool IsRunning(const RecoveryOwner& owner);

}  // namespace palvero
