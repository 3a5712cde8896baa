#include "recovery/recovery_owner.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string_view>

namespace palvero {
namespace {

std::string ReadSmallFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string BootId() {
    std::string id = ReadSmallFile("/proc/sys/kernel/random/boot_id");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

// Field 22 of /proc/<pid>/stat, for a process that still runs: a zombie
// (field 3 "Z", killed and not yet reaped by its parent) does not. The second
// field, the command name in parentheses, may itself hold spaces and
// parentheses: counting starts behind the last ')'.
bool StartTimeOf(std::string_view stat, std::uint64_t& startTime) {
    const std::size_t close = stat.rfind(')');
    if (close == std::string_view::npos) return false;
    std::string_view rest = stat.substr(close + 1);
    for (int field = 3; field <= 22; ++field) {
        const std::size_t begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos) return false;
        rest.remove_prefix(begin);
        const std::size_t end = std::min(rest.find(' '), rest.size());
        if (field == 3 && (rest[0] == 'Z' || rest[0] == 'X')) return false;
        if (field == 22) {
            const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + end, startTime);
            return ec == std::errc() && ptr == rest.data() + end;
        }
        rest.remove_prefix(end);
    }
    return false;
}

}  // namespace

bool ReadProcess(std::int32_t pid, RecoveryOwner& owner) {
    if (pid <= 0) return false;
    const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    std::uint64_t startTime = 0;
    if (!StartTimeOf(stat, startTime)) return false;
    owner = {pid, startTime, BootId()};
    return true;
}

std::optional<RecoveryOwner> ThisProcess() {
    RecoveryOwner owner;
    if (!ReadProcess(static_cast<std::int32_t>(::getpid()), owner) || owner.bootId.empty()) {
        return std::nullopt;
    }
    return owner;
}

bool IsRunning(const RecoveryOwner& owner) {
    RecoveryOwner now;
    return ReadProcess(owner.pid, now) && now == owner;
}

}  // namespace palvero
