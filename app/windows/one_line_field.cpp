#include "one_line_field.h"

#include <QLineEdit>
#include <QValidator>
#include <algorithm>

namespace {

bool IsLineBreak(QChar c) {
    switch (c.unicode()) {
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
    }
}

// A validator sees the whole new text, not what was inserted. Every way in
// (paste, middle click, drop, setText) leaves the cursor behind the inserted
// text, so what follows the cursor is the old text's end, and the insertion
// starts where the old and the new text first differ.
class OneLineValidator : public QValidator {
public:
    explicit OneLineValidator(QLineEdit* field) : QValidator(field), previous_(field->text()) {
        connect(field, &QLineEdit::textChanged, this,
                [this](const QString& text) { previous_ = text; });
    }

    State validate(QString& input, int& pos) const override {
        const auto breakAt = std::find_if(input.cbegin(), input.cend(), IsLineBreak);
        if (breakAt == input.cend()) return Acceptable;
        const qsizetype cursor = std::clamp<qsizetype>(pos, 0, input.size());
        const qsizetype tail = input.size() - cursor;
        qsizetype head = 0;
        const qsizetype headLimit =
            std::min(cursor, previous_.size() - std::min(tail, previous_.size()));
        while (head < headLimit && input[head] == previous_[head]) ++head;
        QString inserted = input.mid(head, cursor - head);
        const auto cut = std::find_if(inserted.cbegin(), inserted.cend(), IsLineBreak);
        inserted.truncate(cut - inserted.cbegin());
        pos = static_cast<int>(head + inserted.size());
        input = input.left(head) + inserted + input.right(tail);
        return Acceptable;
    }

private:
    QString previous_;
};

}  // namespace

void KeepOneLine(QLineEdit* field) {
    field->setValidator(new OneLineValidator(field));
}
