// Peak memory of the window holding a text, beside the bare widget holding
// the same. Each is measured in a child process of its own (this program
// started again), so that no case's memory counts towards another.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QPlainTextEdit>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "bench_support.h"
#include "cases.h"
#include "main_window.h"
#include "page_document.h"
#include "widget_editing_area.h"
#include "window_fonts.h"
#include "window_support.h"

extern char** environ;

namespace {

// A field of /proc/self/status in KiB, such as VmHWM, the peak resident size.
long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

struct Measured {
    long peakKiB = -1;
    long residentKiB = -1;
};

Measured RunChild(const char* what, const std::string& path) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = "/proc/self/exe";
    std::string flag = "--memory";
    std::string kind = what;
    std::string file = path;
    char* argv[] = {self.data(), flag.data(), kind.data(), file.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string output;
    char buffer[256];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    if (failed != 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the memory probe failed");
    }
    Measured measured;
    std::istringstream(output) >> measured.peakKiB >> measured.residentKiB;
    return measured;
}

void MemoryCase(benchmark::State& state, const char* what, const std::string& path) {
    for (auto _ : state) {
        Measured measured;
        try {
            TimeIteration(state, [&] { measured = RunChild(what, path); });
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        state.counters["peak_kib"] = static_cast<double>(measured.peakKiB);
        state.counters["resident_kib"] = static_cast<double>(measured.residentKiB);
    }
}

void MemoryOfWindow(benchmark::State& state, int lines) {
    MemoryCase(state, "window", PageFileOf(lines));
}

void MemoryOfBare(benchmark::State& state, int lines) {
    MemoryCase(state, "bare", PlainFileOf(lines));
}

// The file that costs the editing area most for its size: nothing but line
// breaks, as many as it may hold.
std::string LineBreaksFileOf(int lines) {
    const std::string path = ScratchFolder() + "/breaks-" + std::to_string(lines) + ".txt";
    if (!QFile::exists(QString::fromStdString(path))) {
        WriteFileBytes(path, std::string(static_cast<std::size_t>(lines), '\n'));
    }
    return path;
}

void MemoryOfWindowWithLineBreaks(benchmark::State& state, int lines) {
    MemoryCase(state, "window", LineBreaksFileOf(lines));
}

// What opening may cost at most: the window's cost per line at a million
// lines of text, rounded up to 300 bytes, for every line, plus the file.
void MemoryBudget(benchmark::State& state, int lines) {
    const double bytes = 300.0 * lines + static_cast<double>(lines);
    for (auto _ : state) {
        TimeIteration(state, [] {});
        state.counters["peak_kib"] = bytes / 1024.0;
    }
}

}  // namespace

void RegisterMemoryCases(int lines) {
    RegisterCase(kMemoryPalvero, lines, MemoryOfWindow)->Iterations(1);
    RegisterCase(kMemoryBare, lines, MemoryOfBare)->Iterations(1);
}

void RegisterLineLimitCases(int lines) {
    RegisterCase(kMemoryLineBreaksPalvero, lines, MemoryOfWindowWithLineBreaks)->Iterations(1);
    RegisterCase(kMemoryLineBreaksBudget, lines, MemoryBudget)->Iterations(1);
}

int MeasureMemory(const char* what, const char* path) {
    const QString file = QString::fromLocal8Bit(path);
    if (std::string(what) == "window") {
        EnsureWindows();
        WindowDialogs().fileName = file;
        BenchWindow()->openText();
        // Until the spelling check has run: its dictionary, taken once the
        // editor holds text, counts too.
        Settle();
        if (!WindowDialogs().lastError.isEmpty()) return 1;
    } else {
        QPlainTextEdit* bare = BareWidget();
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly)) return 1;
        bare->setPlainText(QString::fromLatin1(input.readAll()));
        Settle();
    }
    std::printf("%ld %ld\n", StatusKiB("VmHWM"), StatusKiB("VmRSS"));
    return 0;
}
