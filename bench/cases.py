"""The cases bench/run measures, each beside a baseline doing the same work.

Add a case by adding one entry to CASES below; bench/run needs no change.
Three kinds of entry, each made by one of the functions in this file:

benchmark_case(case, ours, baseline, baseline_words, ...)
    Two Google Benchmark benchmarks of bench/palvero_bench, registered at
    each size as "<name>/<size>": ours ("KeyPress/Palvero") and the
    baseline's ("KeyPress/BareWidget").
      case            the case in words, as the table and docs show it
      baseline_words  what the baseline does, in words
      sizes           text sizes in lines the case runs at (default LINES);
                      ONE_LINE for a case on a file with no line break
      args            {size: benchmark argument} where the benchmark's
                      argument is not the size (a one-line file in bytes)
      unit            "ms" (the benchmark's time) or "MiB" (its counter)
      counter         for "MiB": the benchmark's counter holding KiB
      target          the largest allowed ratio ours / baseline (of the
                      medians), or None
      target_sizes    the sizes the target holds at (default BIG)

growth_case(case, ours, small, large, target)
    How one of our benchmarks grows with the text: ours at `large` lines
    beside ours at `small` lines, in the same run. Its result is listed at
    `large` lines.

external_case(case, command, baseline_words, ...)
    Measured by a program of its own rather than by palvero_bench. bench/run
    starts `command` (a list; paths relative to the repository) from the
    repository folder with "--lines N --runs R" appended, once per size, and
    with PALVERO_BENCH_BUILD in the environment naming the Release build
    folder. The command alternates ours and the baseline R times itself and
    prints, as the last line of its output, one JSON object:
        {"palvero": [value, ...], "baseline": [value, ...]}
    in `unit`. Anything else it prints goes to the error stream.
    Keyword arguments as for benchmark_case (sizes, unit, target,
    target_sizes).

Every benchmark case runs once per round in a fresh process, ours and its
baseline in the same process; bench/run makes --repetitions rounds (5 by
default), so the runs of ours and of the baseline alternate, and each result
is the median of those runs with their minimum and maximum.
"""

LINES = (1000, 10000, 100000, 1000000)
BIG = (100000, 1000000)
MILLION = (1000000,)
# The size of a case on a file with no line break; its argument is in bytes.
ONE_LINE = (1,)


def benchmark_case(case, ours, baseline, baseline_words, sizes=LINES, args=None, unit="ms",
                   counter=None, target=None, target_sizes=BIG):
    assert unit in ("ms", "MiB") and (unit == "ms") == (counter is None), case
    return dict(kind="benchmark", case=case, ours=ours, baseline=baseline,
                baseline_words=baseline_words, sizes=tuple(sizes), args=dict(args or {}),
                unit=unit, counter=counter, target=target, target_sizes=tuple(target_sizes))


def growth_case(case, ours, small=100000, large=1000000, target=None):
    return dict(kind="growth", case=case, ours=ours, small=small, large=large,
                baseline_words="ours at %d lines" % small, sizes=(large,), unit="ms",
                target=target, target_sizes=(large,))


def external_case(case, command, baseline_words, sizes=BIG, unit="ms", target=None,
                  target_sizes=BIG):
    assert unit in ("ms", "MiB"), case
    return dict(kind="external", case=case, command=list(command),
                baseline_words=baseline_words, sizes=tuple(sizes), unit=unit, target=target,
                target_sizes=tuple(target_sizes))


CASES = [
    benchmark_case(
        "key on the last page that changes no line", "KeyPress/Palvero", "KeyPress/BareWidget",
        "bare QPlainTextEdit: the same key on the same text, painted", target=1.5),
    growth_case(
        "key on the last page at 1M lines beside 100k", "KeyPress/Palvero", target=2.0),
    benchmark_case(
        "key that wraps a line", "KeyWrap/Palvero", "KeyWrap/BareWidget",
        "bare QPlainTextEdit: the same line replaced by its wrapped halves, then the same key, "
        "painted", target=1.5,
        target_sizes=MILLION),
    benchmark_case(
        "key that starts a page", "KeyNewPage/Palvero", "KeyNewPage/BareWidget",
        "bare QPlainTextEdit: the same separator put in front of the last line, then the same "
        "key, painted", target=1.5,
        target_sizes=MILLION),
    external_case(
        "typing prose from outside", ["bench/typing"],
        "bare QPlainTextEdit window: the same prose typed by xdotool at the end of the same "
        "text, until its last character arrives", target=2.0),
    benchmark_case(
        "repair in the core, lines built and freed, every line needs work",
        "RepairCore/Palvero", "Repair/Fold",
        "fold -s -w 21 over the same bytes (a process started, output to /dev/null)",
        target=1.0),
    benchmark_case(
        "repair in the core beside the floor", "RepairCore/Palvero",
        "Repair/Copy", "one copy of the same bytes into memory allocated for it and freed (the floor)"),
    benchmark_case(
        "fingerprint of the text for unsaved work (at open, save and leaving)",
        "Fingerprint/Palvero", "Repair/Copy",
        "one copy of the same bytes into memory allocated for it and freed (the floor)"),
    benchmark_case(
        "repair, every line needs work, window", "RepairWindow/Palvero", "RepairWindow/BareWidget",
        "bare QPlainTextEdit: select all, insert the repaired text (keeps undo), painted",
        target=1.5, target_sizes=MILLION),
    benchmark_case(
        "open a page text file in the window", "Open/Palvero", "Open/BareWidget",
        "bare QPlainTextEdit loading the same lines from a file, painted", target=1.5),
    benchmark_case(
        "save a page text file from the window", "Save/Palvero", "Save/WriteSyncRename",
        "the same bytes written to a temporary file beside the target, synced and renamed "
        "over it (as QSaveFile does)", target=1.5),
    benchmark_case(
        "peak memory of the window holding the text", "Memory/Palvero", "Memory/BareWidget",
        "bare QPlainTextEdit holding the same text", unit="MiB", counter="peak_kib",
        target=2.0),
    benchmark_case(
        "open a file of 1 MiB in one line", "OpenOneLine/Palvero",
        "OpenOneLine/BareWidgetBreakingAnywhere", "bare QPlainTextEdit breaking rows anywhere",
        sizes=ONE_LINE, args={1: 1 << 20}, target=1.5, target_sizes=ONE_LINE),
    benchmark_case(
        "open a file of 10 MiB in one line", "OpenOneLine/Palvero",
        "OpenOneLine/BareWidgetBreakingAnywhere", "bare QPlainTextEdit breaking rows anywhere",
        sizes=ONE_LINE, args={1: 10 << 20}, target=1.5, target_sizes=ONE_LINE),
    # Measured in the round of the one-line files (size 1): a size of its own
    # would run every window case at two million lines.
    benchmark_case(
        "peak memory of the window opening a file of 2,000,000 bare line breaks (the limit)",
        "MemoryLineBreaks/Palvero", "MemoryLineBreaks/Budget",
        "300 bytes a line (the window's cost per line of text at 1M lines, rounded up) plus the "
        "file", unit="MiB", counter="peak_kib", sizes=ONE_LINE, args={1: 2000000}, target=1.0,
        target_sizes=ONE_LINE),
    benchmark_case(
        "find the next match, at the end of the text (F3)", "Find/Palvero", "Find/BareWidget",
        "bare QPlainTextEdit::find of the same words from the start of the same text, painted",
        sizes=MILLION, target=0.5, target_sizes=MILLION),
    benchmark_case(
        "find the next match, at the end of the text (F3), beside one frame", "Find/Palvero",
        "Frame/Budget", "one frame at 60 Hz: 16 ms", sizes=MILLION, target=1.0,
        target_sizes=MILLION),
    benchmark_case(
        "go to the last page (OK of \"Przejdź do strony\") after an edit at the top",
        "GoToPage/Palvero", "Frame/Budget", "one frame at 60 Hz: 16 ms", sizes=MILLION,
        target=1.0, target_sizes=MILLION),
    benchmark_case(
        "key on the last page with the spelling check", "SpellingKey/Palvero",
        "SpellingKey/Detached",
        "the same key in the same window with the spelling check detached", sizes=BIG,
        target=1.25, target_sizes=MILLION),
    benchmark_case(
        "open a page text file with the spelling check", "SpellingOpen/Palvero",
        "SpellingOpen/Detached",
        "the same file opened in the same window with the spelling check detached", sizes=BIG,
        target=1.15, target_sizes=MILLION),
    benchmark_case(
        "key on the last page with recovery due", "RecoveryDueKey/Palvero", "RecoveryDueKey/Off",
        "the same key in the same window with the recovery copy detached", sizes=BIG,
        target=1.25),
]
