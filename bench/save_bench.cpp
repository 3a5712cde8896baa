// The baseline of saving: what any careful program does to replace a file
// with bytes it already holds, the way QSaveFile does it. A temporary file
// beside the target takes every byte, is synced to the disk and renamed
// over the target.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "bench_support.h"
#include "bench_texts.h"
#include "cases.h"
#include "formats/page_text_file.h"
#include "page_file_bytes.h"

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool WriteSyncRename(const std::string& target, const std::string& bytes) {
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

void SaveWriteSyncRename(benchmark::State& state, int lines) {
    const std::string bytes = PageTextFileBytes(CachedLaidOut(lines));
    const std::string target = ScratchFolder() + "/written.txt";
    for (auto _ : state) {
        bool written = false;
        TimeIteration(state, [&] { written = WriteSyncRename(target, bytes); });
        if (!written) state.SkipWithError("the file was not written");
    }
}

}  // namespace

void RegisterSaveCases(int lines) {
    RegisterCase(kSaveWriteSyncRename, lines, SaveWriteSyncRename);
}
