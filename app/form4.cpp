#include "form4.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "dialogs.h"
#include "error.h"
#include "error_display.h"
#include "one_line_field.h"
#include "text_conversion.h"
#include "text_fit.h"
#include "windows.h"
#include "zero_filled.h"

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

QLineEdit* CreateEdit(QWidget* parent, QLabel* label, const QRect& place) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(place);
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setAccessibleName(label->text());
    label->setBuddy(edit);
    KeepOneLine(edit);
    return edit;
}

QPushButton* CreateButton(QWidget* parent, const QString& caption, const QRect& place) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

[[noreturn]] void Fail(const QString& text) {
    throw palvero::Error(text.toStdString());
}

}  // namespace

TForm4::TForm4(QWidget* parent) : SecondaryWindow(parent) {
    setWindowTitle(QStringLiteral("Nowy zestaw"));
    setFont(WindowFont());
    resize(209, 492);

    // Bevels first, so that they lie below the controls they frame.
    Bevel3 = CreateBevel(this, QRect(8, 8, 201, 97));
    Bevel1 = CreateBevel(this, QRect(8, 112, 201, 97));
    Bevel2 = CreateBevel(this, QRect(8, 216, 201, 241));

    Label1 =
        CreateLabel(this, QStringLiteral("Nr zestawu:"), QRect(21, 16, 56, 13), Qt::AlignRight);
    NrZestawu = CreateEdit(this, Label1, QRect(80, 16, 121, 21));
    Label4 = CreateLabel(this, QStringLiteral("Tytuł:"), QRect(48, 40, 28, 13), Qt::AlignRight);
    Tytul = CreateEdit(this, Label4, QRect(80, 40, 121, 21));
    Button2 = CreateButton(this, QStringLiteral("Ustaw"), QRect(16, 72, 185, 25));

    Label2 = CreateLabel(this, QStringLiteral("Nr tekstu:"), QRect(32, 120, 46, 13), Qt::AlignLeft);
    Tekst = CreateEdit(this, Label2, QRect(80, 120, 121, 21));
    Label3 =
        CreateLabel(this, QStringLiteral("Liczba stron:"), QRect(16, 144, 60, 13), Qt::AlignLeft);
    LiczbaStron = CreateEdit(this, Label3, QRect(80, 144, 121, 21));
    Dodaj = CreateButton(this, QStringLiteral("Dodaj"), QRect(16, 176, 185, 25));

    // Fixed size and no scrolling: lines below its edge are not shown, yet
    // they are in the set file all the same. Plain text, so that a typed "<"
    // is never taken for markup.
    WynikLabel = new QLabel(QStringLiteral("Wybrane teksty:"), this);
    WynikLabel->setGeometry(16, 224, 185, 225);
    WynikLabel->setTextFormat(Qt::PlainText);
    WynikLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Button1 = CreateButton(this, QStringLiteral("Zapisz"), QRect(8, 464, 201, 25));

    setTabOrder(NrZestawu, Tekst);
    setTabOrder(Tekst, LiczbaStron);
    setTabOrder(LiczbaStron, Dodaj);
    setTabOrder(Dodaj, Button1);
    setTabOrder(Button1, Tytul);
    setTabOrder(Tytul, Button2);

    // textChanged, like the change event, fires for typing and for the
    // program's own setText alike.
    connect(NrZestawu, &QLineEdit::textChanged, this,
            [this] { RunHandler([this] { NrZestawuChange(); }); });
    connect(Tytul, &QLineEdit::textChanged, this,
            [this] { RunHandler([this] { TytulChange(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { RunHandler([this] { Button2Click(); }); });
    connect(Dodaj, &QPushButton::clicked, this, [this] { RunHandler([this] { DodajClick(); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunHandler([this] { Button1Click(); }); });

    UpdateEnabledStates();
    NrZestawu->setFocus();
    // The list keeps its size: it does not scroll, by design.
    FitTexts(this, {WynikLabel});
}

void TForm4::NrZestawuChange() {
    SetNumber = palvero::ZeroFilled(ToWindows1250(NrZestawu->text()), palvero::kSetNumberWidth);
}

void TForm4::TytulChange() {
    SetTitle = ToWindows1250(Tytul->text());
    WrappedSetTitle = palvero::WrapSetTitle(SetTitle);
}

void TForm4::Button2Click() {
    // The number becomes part of a path: a separator in it would put the
    // file somewhere else than the set folder.
    if (palvero::SetNumberHasPathSeparator(SetNumber)) {
        Fail(
            QStringLiteral("Numer zestawu nie może zawierać znaku „/” ani „\\”.\n"
                           "Zestaw nie został ustawiony."));
    }
    // The file name in this system's own encoding, so that it reads the same
    // letters as the number field.
    SetFilePath =
        palvero::SetFilePathFor(QFile::encodeName(FromWindows1250(SetNumber)).toStdString());

    if (palvero::SetFileExists(SetFilePath) &&
        !Dialogs().AskYesNo(this, QStringLiteral("Nadpisać?"),
                            QStringLiteral("Taki plik już istnieje. Nadpisać go?"),
                            /*yesIsDefault=*/true)) {
        return;
    }

    // At most one set file is open: starting the set anew closes the old one.
    SetFile.Close();
    if (!SetFile.Open(SetFilePath)) {
        UpdateEnabledStates();
        Fail(QStringLiteral("Nie można utworzyć pliku zestawu:\n%1\n"
                            "Sprawdź, czy istnieje folder „Zestawy” i czy numer zestawu "
                            "może być nazwą pliku.")
                 .arg(ShownSetFilePath()));
    }
    if (!SetFile.Append(palvero::SetTitleBlock(WrappedSetTitle))) {
        SetFile.Close();
        UpdateEnabledStates();
        Fail(QStringLiteral("Nie można zapisać pliku zestawu:\n%1").arg(ShownSetFilePath()));
    }

    WynikLabel->setText(WynikLabel->text() + QStringLiteral("\r\n"));
    headingSet_ = true;
    UpdateEnabledStates();
}

void TForm4::DodajClick() {
    if (!SetFile.IsOpen()) return;
    const std::string textNumber = ToWindows1250(Tekst->text());
    const std::string pageCount = ToWindows1250(LiczbaStron->text());
    // The entry is on disk before the list shows it; one that cannot be
    // written whole leaves neither a trace in the file nor a line in the list.
    if (!SetFile.Append(palvero::SetEntry(textNumber, pageCount))) {
        Fail(QStringLiteral("Nie można dopisać tekstu do pliku zestawu:\n%1\n"
                            "Tekst nie został dodany.")
                 .arg(ShownSetFilePath()));
    }
    WynikLabel->setText(WynikLabel->text() + QStringLiteral("\r\nTekst ") +
                        FromWindows1250(textNumber) + QStringLiteral(", stron: ") +
                        FromWindows1250(pageCount));
}

void TForm4::Button1Click() {
    if (!SetFile.IsOpen()) return;
    if (!SetFile.Append(palvero::kEntryBlockEnd)) {
        Fail(QStringLiteral("Nie można zakończyć pliku zestawu:\n%1\n"
                            "Zestaw nie został zapisany.")
                 .arg(ShownSetFilePath()));
    }
    const bool closed = SetFile.Close();
    UpdateEnabledStates();
    if (!closed) {
        Fail(QStringLiteral("Nie można zamknąć pliku zestawu:\n%1").arg(ShownSetFilePath()));
    }
    ShowMessage(QStringLiteral("Zestaw został zapisany."));
    close();
}

void TForm4::UpdateEnabledStates() {
    NrZestawu->setEnabled(!headingSet_);
    Tytul->setEnabled(!headingSet_);
    Tekst->setEnabled(headingSet_);
    LiczbaStron->setEnabled(headingSet_);
    Dodaj->setEnabled(SetFile.IsOpen());
    Button1->setEnabled(SetFile.IsOpen());
}

QString TForm4::ShownSetFilePath() const {
    return QDir::toNativeSeparators(
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(SetFilePath))).absoluteFilePath());
}
