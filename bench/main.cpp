// The benchmark program: the window cases need an application object, and
// the memory cases start this program again as their child.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench_support.h"
#include "cases.h"
#include "error_display.h"
#include "startup.h"

int main(int argc, char** argv) {
    // Offscreen unless told otherwise: the numbers must not depend on a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The window's recovery copies go to the scratch folder, not the user's.
    setenv("XDG_STATE_HOME", (ScratchFolder() + "/state").c_str(), 1);
    const bool memoryProbe = argc == 4 && std::strcmp(argv[1], "--memory") == 0;
    // The bare widget's memory is measured as a plain Qt program has it.
    const bool bareProbe = memoryProbe && std::strcmp(argv[2], "bare") == 0;
    if (!bareProbe) UseKernelForLargeBlocks();
    int qtArgc = 1;
    Application application(qtArgc, argv);
    ConfigureApplication();
    if (memoryProbe) return MeasureMemory(argv[2], argv[3]);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Size by size, so that the text a window holds serves all its cases.
    for (int lines : TextSizes()) {
        RegisterWindowCases(lines);
        RegisterSaveCases(lines);
        RegisterSpellingCases(lines);
        RegisterFindCases(lines);
        RegisterRecoveryCases(lines);
        RegisterCoreCases(lines);
        RegisterMemoryCases(lines);
    }
    for (int bytes : kOneLineSizes) RegisterOneLineCases(bytes);
    RegisterLineLimitCases(kLineLimitLines);
    RegisterViewCases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
