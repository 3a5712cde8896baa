#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "spell_checker.h"

class QPlainTextEdit;
class QWidget;
class QTextBlock;

// Underlines the words of an editor that the dictionary does not know with
// a red wavy line. The marks are extra selections, drawn over the text and
// never part of the document: no edit, no undo step. Only the rows on screen
// and a margin around them are checked, a few blocks at a time while the
// program is idle, so a key never waits for the check. A right-click on a
// marked word, the Menu key or Shift+F10 opens the editor's own context menu
// with the suggestions and "Dodaj do słownika" in front.
class SpellingMarks : public QObject {
    Q_OBJECT
public:
    // Takes the dictionary from DefaultDictionaryFolder() once the editor
    // holds text and the program is idle; it is read in a thread of its own
    // and taken over when ready, so the window never waits for it.
    explicit SpellingMarks(QPlainTextEdit* editor);
    ~SpellingMarks() override;

    // The marks of an editor; nullptr when it has none.
    static SpellingMarks* Of(QPlainTextEdit* editor);
    // Removes the marks and the check from the editor, as the benchmark does
    // to measure the editor without them.
    static void Detach(QPlainTextEdit* editor);

    // Replaces the dictionary (nullptr: none, nothing is marked), then reads
    // the user's list and checks the screen again.
    void SetChecker(std::unique_ptr<SpellChecker> checker);
    SpellChecker* Checker() const { return checker_.get(); }

    // Whether a check is still to run, or the dictionary still loading.
    bool Pending() const { return timer_.isActive() || loading_.valid(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A word marked, by its place in its block.
    struct Mark {
        int start;
        int length;
        bool operator==(const Mark&) const = default;
    };

    // Checks the whole range on screen again.
    void Schedule();
    // Checks again only the block an edit touched, when the edit stayed in one.
    void BlockChanged(int position, int removed, int added);
    void RecheckBlock(int blockNumber);
    void FindRange();
    void CheckSlice();
    // The block's marks, but for the word being typed.
    std::vector<Mark> CheckBlock(const QTextBlock& block, int typedWordStart);
    // The marks of the block's characters [from, to), every word included.
    std::vector<Mark> CheckStretch(const QTextBlock& block, int from, int to) const;
    // Forgets the marks of the texts checked, when the dictionary changes.
    void ForgetCheckedTexts();
    void ShowMarks();
    // The position in the document of the word being typed, or -1.
    int TypedWordPosition() const;
    // Opens the menu for the word at `cursorPosition`, at `globalPos`.
    void OpenMenu(int cursorPosition, const QPoint& globalPos);
    void OpenMenuAtCaret();
    void EndTyping();
    void ReplaceWord(int position, const std::string& old, const std::string& word);
    void StartLoadingDictionary();
    void TakeLoadedDictionary();

    QPlainTextEdit* editor_;
    // Kept apart: while the editor is destroyed its children still send
    // events here, and the editor can no longer be asked for its viewport.
    QWidget* viewport_;
    std::unique_ptr<SpellChecker> checker_;
    QTimer timer_;
    // The range checked (none yet: lastBlock_ < 0), the block next in turn,
    // the marks of each block of the range, and the document's block count
    // when the range was found (an edit that changes it checks all again).
    int firstBlock_ = 0;
    int lastBlock_ = -1;
    int nextBlock_ = 0;
    int blockCount_ = 0;
    // The document positions checked inside a very long block: the screen
    // and a margin, found with the range.
    int longBlockFrom_ = 0;
    int longBlockTo_ = 0;
    std::vector<std::vector<Mark>> rangeMarks_;
    // Blocks of the range to check again, after single-block edits.
    std::vector<int> dirtyBlocks_;
    // The marks of the block texts checked lately, by text: marks depend on
    // the text alone, so an edit that moves blocks (a wrap, a new page) or a
    // scroll costs a look-up for each block it leaves as it was, and a check
    // only for what is new. Long blocks, checked around the screen, are not
    // kept.
    QHash<QString, std::vector<Mark>> checkedTexts_;
    // Texts checked (not looked up) in this slice; a slice checks a few.
    int textsChecked_ = 0;
    // The dictionary is still to be taken, once there is text.
    bool dictionaryPending_ = true;
    // The dictionary being read off the user-interface thread.
    std::future<std::unique_ptr<SpellChecker>> loading_;
    // The last key typed a letter: the word at the caret is still being typed.
    bool typing_ = false;
};
