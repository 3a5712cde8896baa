/*
 * Turns typing, keys and clicks in a one-row search field into signals, and shows the result
 * handed back. Typing emits soughtEdited, while Enter and Shift+Enter, caught by the event filter
 * on the field, emit nextWanted and previousWanted. The receiver reads sought(), searches, and
 * answers through showOutcome, which sets the label and the spoken notice together.
 */
#include "find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "one_line_field.h"
#include "spoken_notice.h"

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("findBar"));
    // The bar is laid over sibling widgets, which would show through without a filled background.
    setAutoFillBackground(true);
    // A group to a screen reader, which names it when the focus comes in.
    setAccessibleName(QStringLiteral("Znajdź"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(QStringLiteral("Znajdź:"), this);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("findField"));
    field_->setAccessibleName(QStringLiteral("Znajdź:"));
    label_->setBuddy(field_);
    KeepOneLine(field_);
    // Read by its text; the notice has it spoken as it changes.
    outcome_ = new QLabel(this);
    outcome_->setObjectName(QStringLiteral("findOutcome"));
    outcome_->setAccessibleDescription(QStringLiteral("Wynik wyszukiwania"));
    closeButton_ = new QPushButton(QStringLiteral("Zamknij"), this);
    closeButton_->setObjectName(QStringLiteral("findCloseButton"));
    closeButton_->setAutoDefault(false);
    // A click closes the bar; the keyboard has Esc.
    closeButton_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(label_);
    layout->addWidget(field_, 1);
    layout->addWidget(outcome_);
    layout->addWidget(closeButton_);
    notice_ = new SpokenNotice(this);
    // Room for the longest outcome, so the field does not jump as it changes.
    outcome_->setMinimumWidth(
        outcome_->fontMetrics().horizontalAdvance(QStringLiteral("Od początku tekstu")) + 4);

    field_->installEventFilter(this);
    // textEdited reports only the operator's typing, so the setText in open() starts no search.
    connect(field_, &QLineEdit::textEdited, this, &FindBar::soughtEdited);
    connect(closeButton_, &QPushButton::clicked, this, &FindBar::close);
    // Hidden explicitly, or the bar would appear along with its parent.
    hide();
}

void FindBar::open(const QString& sought) {
    if (!sought.isEmpty()) field_->setText(sought);
    // An outcome left from an earlier search would seem to describe the new one.
    outcome_->clear();
    notice_->clear();
    show();
    raise();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

QString FindBar::sought() const {
    return field_->text();
}

void FindBar::showOutcome(PageDocument::FindOutcome outcome) {
    switch (outcome) {
        // A plain match has no wording: the empty label also makes the test below silence the
        // notice.
        case PageDocument::FindOutcome::Found:
            outcome_->clear();
            break;
        case PageDocument::FindOutcome::FoundFromTheStart:
            outcome_->setText(QStringLiteral("Od początku tekstu"));
            break;
        case PageDocument::FindOutcome::FoundFromTheEnd:
            outcome_->setText(QStringLiteral("Od końca tekstu"));
            break;
        case PageDocument::FindOutcome::NotFound:
            outcome_->setText(QStringLiteral("Nie znaleziono"));
            break;
    }
    if (outcome_->text().isEmpty()) {
        notice_->clear();
    } else {
        notice_->say(outcome_->text());
    }
}

// Hides first, then emits: the main window's handler checks whether the bar is visible when it
// gives the editing area its rows back, and would leave it shortened if the bar were still
// showing.
void FindBar::close() {
    hide();
    emit closed();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier. Masking it out lets Shift with that key equal
        // ShiftModifier exactly, as with the main Enter.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
            if (modifiers == Qt::ShiftModifier) {
                emit previousWanted();
            } else {
                emit nextWanted();
            }
            // True keeps the key from the field. Other combinations, such as Ctrl+Enter, fall
            // through to the usual handling.
            return true;
        }
        if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
