#include "set_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "dialogs.h"
#include "error_display.h"
#include "file_names.h"
#include "one_line_field.h"
#include "pages/zero_filled.h"
#include "text_conversion.h"
#include "text_fit.h"
#include "window_fonts.h"

namespace {

QFrame* CreateBevel(QWidget* parent, const QRect& place) {
    auto* bevel = new QFrame(parent);
    bevel->setGeometry(place);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return bevel;
}

QLabel* CreateLabel(QWidget* parent, const QString& caption, const QRect& place,
                    Qt::Alignment alignment) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(place);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

QLineEdit* CreateEdit(QWidget* parent, const char* name, QLabel* label, const QRect& place) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(place);
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setAccessibleName(label->text());
    label->setBuddy(edit);
    KeepOneLine(edit);
    return edit;
}

QPushButton* CreateButton(QWidget* parent, const char* name, const QString& caption,
                          const QRect& place) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

SetWindow::SetWindow(QWidget* parent) : SecondaryWindow(parent) {
    setWindowTitle(QStringLiteral("Nowy zestaw"));
    setFont(WindowFont());
    resize(209, 492);

    // Bevels first, so that they lie below the controls they frame.
    CreateBevel(this, QRect(8, 8, 201, 97));     // number and title
    CreateBevel(this, QRect(8, 112, 201, 97));   // one entry
    CreateBevel(this, QRect(8, 216, 201, 241));  // the list

    QLabel* numberLabel =
        CreateLabel(this, QStringLiteral("Nr zestawu:"), QRect(21, 16, 56, 13), Qt::AlignRight);
    numberField_ = CreateEdit(this, "numberField", numberLabel, QRect(80, 16, 121, 21));
    QLabel* titleLabel =
        CreateLabel(this, QStringLiteral("Tytuł:"), QRect(48, 40, 28, 13), Qt::AlignRight);
    titleField_ = CreateEdit(this, "titleField", titleLabel, QRect(80, 40, 121, 21));
    setHeadingButton_ =
        CreateButton(this, "setHeadingButton", QStringLiteral("Ustaw"), QRect(16, 72, 185, 25));

    QLabel* textNumberLabel =
        CreateLabel(this, QStringLiteral("Nr tekstu:"), QRect(32, 120, 46, 13), Qt::AlignLeft);
    textNumberField_ =
        CreateEdit(this, "textNumberField", textNumberLabel, QRect(80, 120, 121, 21));
    QLabel* pageCountLabel =
        CreateLabel(this, QStringLiteral("Liczba stron:"), QRect(16, 144, 60, 13), Qt::AlignLeft);
    pageCountField_ = CreateEdit(this, "pageCountField", pageCountLabel, QRect(80, 144, 121, 21));
    addButton_ = CreateButton(this, "addButton", QStringLiteral("Dodaj"), QRect(16, 176, 185, 25));

    // Fixed size and no scrolling: lines below its edge are not shown, yet
    // they are in the set file all the same. Plain text, so that a typed "<"
    // is never taken for markup.
    chosenTexts_ = new QLabel(QStringLiteral("Wybrane teksty:"), this);
    chosenTexts_->setObjectName(QStringLiteral("chosenTexts"));
    chosenTexts_->setGeometry(16, 224, 185, 225);
    chosenTexts_->setTextFormat(Qt::PlainText);
    chosenTexts_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    saveButton_ =
        CreateButton(this, "saveButton", QStringLiteral("Zapisz"), QRect(8, 464, 201, 25));

    setTabOrder(numberField_, textNumberField_);
    setTabOrder(textNumberField_, pageCountField_);
    setTabOrder(pageCountField_, addButton_);
    setTabOrder(addButton_, saveButton_);
    setTabOrder(saveButton_, titleField_);
    setTabOrder(titleField_, setHeadingButton_);

    // textChanged, like the change event, fires for typing and for the
    // program's own setText alike.
    connect(numberField_, &QLineEdit::textChanged, this,
            [this] { RunHandler([this] { numberChanged(); }); });
    connect(titleField_, &QLineEdit::textChanged, this,
            [this] { RunHandler([this] { titleChanged(); }); });
    connect(setHeadingButton_, &QPushButton::clicked, this,
            [this] { RunHandler([this] { setHeading(); }); });
    connect(addButton_, &QPushButton::clicked, this, [this] { RunHandler([this] { addText(); }); });
    connect(saveButton_, &QPushButton::clicked, this,
            [this] { RunHandler([this] { saveSet(); }); });

    updateEnabledStates();
    numberField_->setFocus();
    // The list keeps its size: it does not scroll, by design.
    FitTexts(this, {chosenTexts_});
}

void SetWindow::numberChanged() {
    setNumber_ = palvero::ZeroFilled(ToWindows1250(numberField_->text()), palvero::kSetNumberWidth);
}

void SetWindow::titleChanged() {
    setTitle_ = ToWindows1250(titleField_->text());
    wrappedSetTitle_ = palvero::WrapSetTitle(setTitle_);
}

void SetWindow::setHeading() {
    // The number becomes part of a path: a separator in it would put the
    // file somewhere else than the set folder.
    if (palvero::SetNumberHasPathSeparator(setNumber_)) {
        showFailure(
            QStringLiteral("Numer zestawu nie może zawierać znaku „/” ani „\\”.\n"
                           "Zestaw nie został ustawiony."));
        return;
    }
    // The file name in this system's own encoding, so that it reads the same
    // letters as the number field.
    setFilePath_ = palvero::SetFilePathFor(FileNameBytes(FromWindows1250(setNumber_)));

    if (palvero::SetFileExists(setFilePath_) &&
        !Dialogs().AskYesNo(this, QStringLiteral("Nadpisać?"),
                            QStringLiteral("Taki plik już istnieje. Nadpisać go?"),
                            /*yesIsDefault=*/true)) {
        return;
    }

    // At most one set file is open: starting the set anew closes the old one.
    setFile_.Close();
    if (!setFile_.Open(setFilePath_)) {
        updateEnabledStates();
        showFailure(QStringLiteral("Nie można utworzyć pliku zestawu:\n%1\n"
                                   "Sprawdź, czy istnieje folder „Zestawy” i czy numer zestawu "
                                   "może być nazwą pliku.")
                        .arg(shownSetFilePath()));
        return;
    }
    if (!setFile_.Append(palvero::SetTitleBlock(wrappedSetTitle_))) {
        setFile_.Close();
        updateEnabledStates();
        showFailure(QStringLiteral("Nie można zapisać pliku zestawu:\n%1").arg(shownSetFilePath()));
        return;
    }

    chosenTexts_->setText(chosenTexts_->text() + QStringLiteral("\r\n"));
    headingSet_ = true;
    leaveUnfinished_ = false;
    updateEnabledStates();
}

void SetWindow::addText() {
    if (!setFile_.IsOpen()) return;
    const std::string textNumber = ToWindows1250(textNumberField_->text());
    const std::string pageCount = ToWindows1250(pageCountField_->text());
    // The entry is on disk before the list shows it; one that cannot be
    // written whole leaves neither a trace in the file nor a line in the list.
    if (!setFile_.Append(palvero::SetEntry(textNumber, pageCount))) {
        showFailure(QStringLiteral("Nie można dopisać tekstu do pliku zestawu:\n%1\n"
                                   "Tekst nie został dodany.")
                        .arg(shownSetFilePath()));
        return;
    }
    leaveUnfinished_ = false;
    chosenTexts_->setText(chosenTexts_->text() + QStringLiteral("\r\nTekst ") +
                          FromWindows1250(textNumber) + QStringLiteral(", stron: ") +
                          FromWindows1250(pageCount));
}

bool SetWindow::saveSet() {
    if (!setFile_.IsOpen()) return false;
    if (!setFile_.Append(palvero::kEntryBlockEnd)) {
        showFailure(QStringLiteral("Nie można zakończyć pliku zestawu:\n%1\n"
                                   "Zestaw nie został zapisany.")
                        .arg(shownSetFilePath()));
        return false;
    }
    const bool closed = setFile_.Close();
    updateEnabledStates();
    if (!closed) {
        showFailure(QStringLiteral("Nie można zamknąć pliku zestawu:\n%1").arg(shownSetFilePath()));
        return false;
    }
    ShowMessage(QStringLiteral("Zestaw został zapisany."));
    close();
    return true;
}

bool SetWindow::MayLeave() {
    if (!setFile_.IsOpen() || leaveUnfinished_) return true;
    switch (Dialogs().AskYesNoCancel(
        this, QStringLiteral("Zestaw nie został zapisany. Zapisać go teraz?"))) {
        case YesNoCancel::Yes:
            // A set file that cannot be finished keeps the program open,
            // with the failure said.
            return saveSet();
        case YesNoCancel::No:
            leaveUnfinished_ = true;
            return true;
        case YesNoCancel::Cancel:
            break;
    }
    return false;
}

void SetWindow::updateEnabledStates() {
    numberField_->setEnabled(!headingSet_);
    titleField_->setEnabled(!headingSet_);
    textNumberField_->setEnabled(headingSet_);
    pageCountField_->setEnabled(headingSet_);
    addButton_->setEnabled(setFile_.IsOpen());
    saveButton_->setEnabled(setFile_.IsOpen());
}

void SetWindow::showFailure(const QString& text) {
    // As every file failure of the set is shown: an error box over this window.
    Dialogs().ShowError(this, text);
}

QString SetWindow::shownSetFilePath() const {
    return QDir::toNativeSeparators(QFileInfo(ShownFileName(setFilePath_)).absoluteFilePath());
}
