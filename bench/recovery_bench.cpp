// What the recovery copy costs a key: the key at the end of a huge text with
// the copy following it and its hand-over to the writer due at that very
// key, beside the same key with the copy detached. The writer's own write
// and sync run on its thread and are waited for outside the timed part.
#include <QTextDocument>

#include "bench_support.h"
#include "bench_texts.h"
#include "cases.h"
#include "main_window.h"
#include "page_document.h"
#include "page_view.h"
#include "pages/page_geometry.h"
#include "recovery_copy.h"
#include "widget_editing_area.h"
#include "window_support.h"

namespace {

void KeyWithRecovery(benchmark::State& state, int lines, bool recovery) {
    const std::vector<std::string>& text = CachedLaidOut(lines);
    ShowInWindow("laid-out" + std::to_string(lines), text);
    PageDocument& document = BenchWindow()->document();
    RecoveryCopy* copy = document.Recovery();
    if (copy == nullptr) {
        state.SkipWithError("no recovery folder");
        return;
    }
    WindowEditingArea& area = document.Area();
    // Started afresh: the warm-up's first key writes the base, as the first
    // key after an open does.
    copy->Discard();
    area.SetObserver(recovery ? copy : nullptr);
    BenchTextEdit()->ForgetHistory();
    const int count = area.Count();
    const auto key = [&](auto&& timed) {
        area.SetSelStart(area.Store().TextLength());
        document.SetLastCaretPage(palvero::PageOfLine(lines - 1));
        Settle();
        timed([&] {
            PressAndRelease(BenchTextEdit(), u'a');
            Settle();
            // What the timer does when the key falls on its interval.
            if (recovery) copy->HandOverNow();
        });
        const bool done = area.Count() == count && area.Strings(count - 1).back() == 'a';
        // The write and its sync are the writer thread's, untimed: in the
        // program one falls due a second, never at every key, so the next
        // key must not be timed against this one's sync. Waited for without
        // sleeping: a thread woken from a sleep meets cold caches, which
        // the key with the copy detached would not pay.
        if (recovery) {
            std::optional<bool> written;
            while (!(written = copy->WriterDone())) {
            }
            if (!*written) return false;
        }
        BenchTextEdit()->undoStep();
        return done;
    };
    WarmUp(key);
    for (auto _ : state) {
        if (!key([&](auto&& work) { TimeIteration(state, work); })) {
            state.SkipWithError("the key did not do the case's work, or its copy was not written");
            break;
        }
    }
    area.SetObserver(copy);
    if (area.Store().AllLines() != text) {
        ForgetWindowText();
        state.SkipWithError("the text did not come back");
    }
}

}  // namespace

void RegisterRecoveryCases(int lines) {
    // As for the window's own keys: a fixed number of keys, the copy
    // detached first so that neither side is favoured by running first.
    const int keys = lines <= 10000 ? 1000 : 300;
    RegisterCase(kRecoveryKeyOff, lines, [](benchmark::State& s, int n) {
        KeyWithRecovery(s, n, false);
    })->Iterations(keys);
    RegisterCase(kRecoveryKeyPalvero, lines, [](benchmark::State& s, int n) {
        KeyWithRecovery(s, n, true);
    })->Iterations(keys);
}
