#pragma once

#include <QObject>
#include <QTimer>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "spell_checker.h"
#include "view/text_rows.h"

class PageView;
class QMenu;
class QWidget;

// The spelling marks of our own view, as SpellingMarks are the widget's:
// the words the dictionary does not know are underlined in red (the view's
// underlines: no edit, no undo step). Only the lines on the screen and a
// margin around them are checked, a few at a time while the program is
// idle, so a key never waits for the check; an edit of one line checks that
// line again, a word being typed is marked once it is done. The view's
// context menu (a right click, the Menu key, Shift+F10) puts the
// suggestions and "Dodaj do słownika" first.
class ViewSpellingMarks : public QObject {
    Q_OBJECT
public:
    // Takes the dictionary from DefaultDictionaryFolder() once the view
    // holds text and the program is idle, read off the user-interface
    // thread. A child of the view.
    explicit ViewSpellingMarks(PageView* view);
    ~ViewSpellingMarks() override;

    // The marks of a view; nullptr when it has none.
    static ViewSpellingMarks* Of(PageView* view);
    // Removes the marks and the check from the view.
    static void Detach(PageView* view);

    // Replaces the dictionary (nullptr: none, nothing is marked), then reads
    // the user's list and checks the screen again.
    void SetChecker(std::unique_ptr<SpellChecker> checker);
    SpellChecker* Checker() const { return checker_.get(); }

    // Whether a check is still to run, or the dictionary still loading.
    bool Pending() const { return timer_.isActive() || loading_.valid(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A word marked, by its column in its line.
    struct Mark {
        int start;
        int length;
        bool operator==(const Mark&) const = default;
    };

    void Schedule();
    void LinesChanged(int first, int removed, int inserted);
    void RecheckLine(int line);
    void FindRange();
    void CheckSlice();
    // The line's marks, but for the word being typed.
    std::vector<Mark> CheckLine(int line, int typedWordStart);
    std::vector<Mark> CheckStretch(int line, int from, int to) const;
    void ShowMarks();
    // The column of the word being typed in the caret's line, or -1.
    int TypedWordColumn() const;
    void AddItems(QMenu& menu, palvero::TextPlace place);
    void EndTyping();
    void ReplaceWord(palvero::TextPlace at, const std::string& old, const std::string& word);
    void StartLoadingDictionary();
    void TakeLoadedDictionary();
    bool HasText() const;

    PageView* view_;
    // Kept apart: while the view is destroyed its viewport still sends
    // events here, and the view can no longer be asked for it.
    QWidget* viewport_;
    std::unique_ptr<SpellChecker> checker_;
    QTimer timer_;
    // The lines checked (none yet: lastLine_ < 0), the line next in turn,
    // the marks of each, and the line count when the range was found.
    int firstLine_ = 0;
    int lastLine_ = -1;
    int nextLine_ = 0;
    int lineCount_ = 0;
    // The screen's first and last places: a very long line is checked only
    // from a margin before the one to a margin after the other.
    palvero::TextPlace screenFrom_;
    palvero::TextPlace screenTo_;
    std::vector<std::vector<Mark>> rangeMarks_;
    std::vector<int> dirtyLines_;
    // The marks of the line texts checked lately, by text (see
    // SpellingMarks).
    std::unordered_map<std::string, std::vector<Mark>> checkedTexts_;
    int textsChecked_ = 0;
    bool dictionaryPending_ = true;
    std::future<std::unique_ptr<SpellChecker>> loading_;
    // The last key typed a letter: the word at the caret is still being typed.
    bool typing_ = false;
};
