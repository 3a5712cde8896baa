#include "spelling_marks.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include "encoding/windows1250.h"
#include "error_display.h"
#include "search/spelling_words.h"
#include "spelling_menu.h"
#include "text_conversion.h"
#include "undo_steps.h"

namespace {

// Blocks checked above and below the screen, so that a short scroll finds
// its marks ready, and blocks checked in one idle slice.
constexpr int kMarginBlocks = 40;
constexpr int kBlocksPerSlice = 25;
// A block longer than this (a file of one huge line) is checked only on
// screen and this many characters around it, so that its check costs the
// same however long it is. Shorter blocks are checked whole.
constexpr int kLongBlock = 4096;
constexpr int kMarginCharacters = 2000;
// Texts whose marks are kept: a few screens' worth, many times over.
constexpr qsizetype kCheckedTextsKept = 4096;
constexpr char kObjectName[] = "SpellingMarks";

// The characters [from, to) of a block as Windows-1250 bytes, with the
// words among them by column in the block. Words cut by the stretch's ends
// are left out: the part beyond is not read.
struct Stretch {
    int offset = 0;  // the column of bytes[0]
    std::string bytes;
    std::vector<palvero::SpellingWord> words;

    std::string Word(const palvero::SpellingWord& word) const {
        return bytes.substr(static_cast<std::size_t>(static_cast<int>(word.start) - offset),
                            word.length);
    }
};

Stretch ReadStretch(const QTextBlock& block, int from, int to, const std::string& innerChars) {
    Stretch stretch;
    const int length = block.length() - 1;
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    if (from == 0 && to == length) {
        stretch.bytes = ToWindows1250(block.text());
    } else {
        // Character by character: the block's whole text would be copied.
        const QTextDocument* document = block.document();
        const int at = block.position();
        auto startsWith = [&](const char* prefix) {
            for (int i = 0; prefix[i]; ++i) {
                if (i >= length || document->characterAt(at + i) != QLatin1Char(prefix[i])) {
                    return false;
                }
            }
            return true;
        };
        if (startsWith("---")) return stretch;  // a separator holds no words
        QString part(to - from, Qt::Uninitialized);
        for (int i = from; i < to; ++i) part[i - from] = document->characterAt(at + i);
        // A space in front, so that a stretch beginning "---" is no separator.
        stretch.bytes = ' ' + ToWindows1250(part);
        stretch.offset = from - 1;
    }
    const std::size_t first = static_cast<std::size_t>(from - stretch.offset);
    for (palvero::SpellingWord word : palvero::FindSpellingWords(stretch.bytes, innerChars)) {
        const bool cutAtStart = from > 0 && word.start == first;
        const bool cutAtEnd = to < length && word.start + word.length == stretch.bytes.size();
        if (cutAtStart || cutAtEnd) continue;
        word.start = static_cast<std::size_t>(static_cast<int>(word.start) + stretch.offset);
        stretch.words.push_back(word);
    }
    return stretch;
}

// The part of a block around `column` that holds any word touching it.
Stretch StretchAround(const QTextBlock& block, int column, const std::string& innerChars) {
    if (block.length() <= kLongBlock) return ReadStretch(block, 0, block.length(), innerChars);
    const int reach = static_cast<int>(SpellChecker::LongestWord()) + 1;
    return ReadStretch(block, column - reach, column + reach, innerChars);
}

}  // namespace

SpellingMarks::SpellingMarks(QPlainTextEdit* editor)
    : QObject(editor), editor_(editor), viewport_(editor->viewport()) {
    setObjectName(QLatin1String(kObjectName));
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { RunHandler([this] { CheckSlice(); }); });
    connect(editor_->document(), &QTextDocument::contentsChange, this,
            &SpellingMarks::BlockChanged);
    connect(editor_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SpellingMarks::Schedule);
    // Scrolling inside one long block moves the scroll bar with its signals
    // blocked; the widget still tells how far it scrolled.
    connect(editor_, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        if (dy != 0) Schedule();
    });
    editor_->installEventFilter(this);
    viewport_->installEventFilter(this);
    Schedule();
}

// The editor may be half destroyed here (it owns the marks): leave it alone.
// A dictionary still loading is waited for: its thread reports to this object.
SpellingMarks::~SpellingMarks() {
    if (loading_.valid()) loading_.wait();
}

void SpellingMarks::Detach(QPlainTextEdit* editor) {
    if (SpellingMarks* marks = Of(editor)) {
        editor->setExtraSelections({});
        delete marks;
    }
}

SpellingMarks* SpellingMarks::Of(QPlainTextEdit* editor) {
    return editor->findChild<SpellingMarks*>(QLatin1String(kObjectName),
                                             Qt::FindDirectChildrenOnly);
}

void SpellingMarks::SetChecker(std::unique_ptr<SpellChecker> checker) {
    dictionaryPending_ = false;
    ForgetCheckedTexts();
    checker_ = std::move(checker);
    if (checker_) checker_->LoadUserList();
    Schedule();
}

void SpellingMarks::StartLoadingDictionary() {
    // Reading the dictionary takes a good part of a second; the thread only
    // reads, and the user's list (which may need a message) is read here
    // once the dictionary is handed over.
    loading_ = std::async(std::launch::async, [this, folder = DefaultDictionaryFolder(),
                                               list = DefaultUserWordListPath()] {
        std::unique_ptr<SpellChecker> checker = SpellChecker::Open(folder, list);
        QMetaObject::invokeMethod(
            this, [this] { RunHandler([this] { TakeLoadedDictionary(); }); }, Qt::QueuedConnection);
        return checker;
    });
}

void SpellingMarks::TakeLoadedDictionary() {
    if (!loading_.valid()) return;
    std::unique_ptr<SpellChecker> checker = loading_.get();
    // A dictionary given meanwhile (SetChecker) stays.
    if (dictionaryPending_) SetChecker(std::move(checker));
}

void SpellingMarks::Schedule() {
    dirtyBlocks_.clear();
    if (!checker_ && !dictionaryPending_) {
        timer_.stop();
        rangeMarks_.clear();
        lastBlock_ = -1;
        ShowMarks();
        return;
    }
    // The range is found when the check starts: during a change of the
    // document the widget's layout does not know the new text yet.
    lastBlock_ = -1;
    timer_.start();
}

void SpellingMarks::BlockChanged(int position, int removed, int added) {
    if (!checker_) {
        if (dictionaryPending_) Schedule();
        return;
    }
    // A key changes one block and leaves the others as they were: only that
    // block is checked again, so a key costs the same on any text.
    const QTextBlock block = editor_->document()->findBlock(position);
    const bool inOneBlock = block.isValid() && removed <= block.length() &&
                            position + added < block.position() + block.length();
    const bool scanning = lastBlock_ < 0 || nextBlock_ <= lastBlock_;
    if (scanning || !inOneBlock || editor_->document()->blockCount() != blockCount_) {
        Schedule();
        return;
    }
    RecheckBlock(block.blockNumber());
}

void SpellingMarks::RecheckBlock(int blockNumber) {
    if (blockNumber < firstBlock_ || blockNumber > lastBlock_) return;
    dirtyBlocks_.push_back(blockNumber);
    timer_.start();
}

void SpellingMarks::FindRange() {
    const QRect view = editor_->viewport()->rect();
    const int top = editor_->cursorForPosition(view.topLeft()).blockNumber();
    const int bottom = editor_->cursorForPosition(view.bottomLeft()).blockNumber();
    blockCount_ = editor_->document()->blockCount();
    longBlockFrom_ = editor_->cursorForPosition(view.topLeft()).position() - kMarginCharacters;
    longBlockTo_ = editor_->cursorForPosition(view.bottomRight()).position() + kMarginCharacters;
    firstBlock_ = std::max(0, top - kMarginBlocks);
    lastBlock_ = std::min(blockCount_ - 1, bottom + kMarginBlocks);
    nextBlock_ = firstBlock_;
    rangeMarks_.assign(static_cast<std::size_t>(lastBlock_ - firstBlock_ + 1), {});
}

int SpellingMarks::TypedWordPosition() const {
    if (!typing_ || !checker_) return -1;
    const QTextCursor caret = editor_->textCursor();
    const Stretch stretch =
        StretchAround(caret.block(), caret.positionInBlock(), checker_->InnerChars());
    const auto* word =
        palvero::WordAtColumn(stretch.words, static_cast<std::size_t>(caret.positionInBlock()));
    return word ? caret.block().position() + static_cast<int>(word->start) : -1;
}

void SpellingMarks::CheckSlice() {
    QTextDocument* document = editor_->document();
    if (dictionaryPending_) {
        // The dictionary is large; it is taken when there first is text to
        // check. After a text has been opened its loading buffers are freed,
        // and the dictionary fills their place rather than adding to them.
        if (document->isEmpty() || loading_.valid()) return;
        StartLoadingDictionary();
        return;
    }
    if (!checker_) return;
    const int typedWord = TypedWordPosition();
    if (lastBlock_ < 0) FindRange();
    if (nextBlock_ <= lastBlock_) {
        QTextBlock block = document->findBlockByNumber(nextBlock_);
        // Texts looked up cost little: only those checked count for a slice.
        textsChecked_ = 0;
        for (; nextBlock_ <= lastBlock_ && textsChecked_ < kBlocksPerSlice && block.isValid();
             ++nextBlock_, block = block.next()) {
            rangeMarks_[static_cast<std::size_t>(nextBlock_ - firstBlock_)] =
                CheckBlock(block, typedWord);
        }
        if (nextBlock_ <= lastBlock_ && block.isValid()) {
            timer_.start();
            return;
        }
        nextBlock_ = lastBlock_ + 1;
    }
    // The range is checked: then the blocks edited since, or whose word being
    // typed has ended.
    for (const int number : dirtyBlocks_) {
        const QTextBlock block = document->findBlockByNumber(number);
        rangeMarks_[static_cast<std::size_t>(number - firstBlock_)] = CheckBlock(block, typedWord);
    }
    dirtyBlocks_.clear();
    ShowMarks();
}

std::vector<SpellingMarks::Mark> SpellingMarks::CheckBlock(const QTextBlock& block,
                                                           int typedWordStart) {
    std::vector<Mark> marks;
    if (block.length() > kLongBlock) {
        marks =
            CheckStretch(block, longBlockFrom_ - block.position(), longBlockTo_ - block.position());
    } else {
        const QString text = block.text();
        auto known = checkedTexts_.constFind(text);
        if (known == checkedTexts_.constEnd()) {
            if (checkedTexts_.size() >= kCheckedTextsKept) checkedTexts_.clear();
            known = checkedTexts_.insert(text, CheckStretch(block, 0, block.length()));
            ++textsChecked_;
        }
        marks = *known;
    }
    // The word being typed is not marked until it is done.
    const int typed = typedWordStart - block.position();
    std::erase_if(marks, [typed](const Mark& mark) { return mark.start == typed; });
    return marks;
}

std::vector<SpellingMarks::Mark> SpellingMarks::CheckStretch(const QTextBlock& block, int from,
                                                             int to) const {
    std::vector<Mark> marks;
    const Stretch stretch = ReadStretch(block, from, to, checker_->InnerChars());
    for (const palvero::SpellingWord& word : stretch.words) {
        // Checked by length first: the word is not copied when it is too long.
        if (word.length > SpellChecker::LongestWord()) continue;
        if (!checker_->IsCorrect(stretch.Word(word))) {
            marks.push_back({static_cast<int>(word.start), static_cast<int>(word.length)});
        }
    }
    return marks;
}

void SpellingMarks::ForgetCheckedTexts() {
    checkedTexts_.clear();
}

void SpellingMarks::ShowMarks() {
    QTextDocument* document = editor_->document();
    // Where the marks belong now, in document positions.
    std::vector<std::pair<int, int>> found;
    if (lastBlock_ >= 0) {
        QTextBlock block = document->findBlockByNumber(firstBlock_);
        for (const std::vector<Mark>& marks : rangeMarks_) {
            if (!block.isValid()) break;
            for (const Mark& mark : marks) {
                found.emplace_back(block.position() + mark.start,
                                   block.position() + mark.start + mark.length);
            }
            block = block.next();
        }
    }
    // Setting the same marks again would only repaint the screen. The marks
    // shown move with the edits, so compare where they are now.
    const QList<QTextEdit::ExtraSelection> shown = editor_->extraSelections();
    if (std::equal(found.begin(), found.end(), shown.begin(), shown.end(),
                   [](const std::pair<int, int>& mark, const QTextEdit::ExtraSelection& selection) {
                       return mark.first == selection.cursor.selectionStart() &&
                              mark.second == selection.cursor.selectionEnd();
                   })) {
        return;
    }
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(static_cast<qsizetype>(found.size()));
    for (const auto& [start, end] : found) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document);
        selection.cursor.setPosition(start);
        selection.cursor.setPosition(end, QTextCursor::KeepAnchor);
        selection.format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        selection.format.setUnderlineColor(Qt::red);
        selections.push_back(selection);
    }
    editor_->setExtraSelections(selections);
}

bool SpellingMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::ContextMenu && checker_) {
        // The Menu key of an X keyboard arrives as a request of its own.
        EndTyping();
        OpenMenuAtCaret();
        return true;
    }
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool menuKey = key->key() == Qt::Key_Menu ||
                             (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        if (menuKey && checker_) {
            EndTyping();
            OpenMenuAtCaret();
            return true;
        }
        if (IsModifierKey(key->key())) return false;
        if (!IsLetterText(key->text()) || (key->modifiers() & Qt::ControlModifier)) {
            EndTyping();
        } else {
            typing_ = true;
        }
    } else if (watched == viewport_) {
        if (event->type() == QEvent::MouseButtonPress) {
            EndTyping();
        } else if (event->type() == QEvent::Resize) {
            Schedule();
        } else if (event->type() == QEvent::ContextMenu && checker_) {
            const auto* menu = static_cast<QContextMenuEvent*>(event);
            EndTyping();
            OpenMenu(editor_->cursorForPosition(menu->pos()).position(), menu->globalPos());
            return true;
        }
    }
    return false;
}

void SpellingMarks::EndTyping() {
    if (!typing_) return;
    typing_ = false;
    // The word that was being typed lies in the caret's block, before the
    // key or click that ended it moves the caret.
    RecheckBlock(editor_->textCursor().blockNumber());
}

void SpellingMarks::OpenMenuAtCaret() {
    const QRect caret = editor_->cursorRect();
    OpenMenu(editor_->textCursor().position(),
             editor_->viewport()->mapToGlobal(caret.bottomLeft()));
}

void SpellingMarks::OpenMenu(int cursorPosition, const QPoint& globalPos) {
    const QTextBlock block = editor_->document()->findBlock(cursorPosition);
    const int column = cursorPosition - block.position();
    const Stretch stretch = StretchAround(block, column, checker_->InnerChars());
    const auto* word = palvero::WordAtColumn(stretch.words, static_cast<std::size_t>(column));
    const QPoint contentsPos = editor_->viewport()->mapFromGlobal(globalPos);
    std::unique_ptr<QMenu> menu(editor_->createStandardContextMenu(contentsPos));
    UndoSteps::Of(editor_).TakeOverMenu(*menu);
    if (word && !checker_->IsCorrect(stretch.Word(*word))) {
        const std::string text = stretch.Word(*word);
        const int position = block.position() + static_cast<int>(word->start);
        AddSpellingItems(
            *menu, checker_->Suggestions(text), this,
            [=, this](const std::string& suggestion) { ReplaceWord(position, text, suggestion); },
            [this, text] {
                checker_->AddToUserList(text);
                ForgetCheckedTexts();
                Schedule();
            });
    }
    menu->exec(globalPos);
}

void SpellingMarks::ReplaceWord(int position, const std::string& old, const std::string& word) {
    // One edit of the document, undone at once, as a paste is.
    QTextCursor cursor(editor_->document());
    cursor.setPosition(position);
    cursor.setPosition(position + static_cast<int>(old.size()), QTextCursor::KeepAnchor);
    // The text may have changed while the menu was open.
    if (cursor.selectedText() != FromWindows1250(old)) return;
    cursor.beginEditBlock();
    cursor.insertText(FromWindows1250(word));
    cursor.endEditBlock();
    editor_->setTextCursor(cursor);
}
