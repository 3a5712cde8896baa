#pragma once

#include <string>

#include "secondary_window.h"
#include "set_file.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// "Nowy zestaw": composes a set and writes its set file while the operator
// works. "Ustaw" creates the file with its title block, each "Dodaj" appends
// one entry, "Zapisz" ends the file. Hiding the window resets nothing.
class TForm4 : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    // Handlers.
    void NrZestawuChange();
    void TytulChange();
    void Button2Click();
    void DodajClick();
    void Button1Click();

    // Controls.
    QFrame* Bevel3 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* NrZestawu = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Tytul = nullptr;
    QPushButton* Button2 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Tekst = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* LiczbaStron = nullptr;
    QPushButton* Dodaj = nullptr;
    QFrame* Bevel2 = nullptr;
    // Its text keeps CR LF breaks, as the list is composed.
    QLabel* WynikLabel = nullptr;
    QPushButton* Button1 = nullptr;

    // The set being composed, in Windows-1250. SetNumber stays empty until
    // the number field first changes.
    std::string SetNumber;
    std::string SetTitle;
    std::string WrappedSetTitle;
    // Relative to the current directory at the moment of "Ustaw".
    std::string SetFilePath;
    // Open from "Ustaw" to "Zapisz"; when the program ends it is closed as it
    // stands, with every entry added so far.
    palvero::SetFileStream SetFile;

private:
    // Number and title are fixed by the first successful "Ustaw"; "Dodaj" and
    // "Zapisz" work only on an open set file.
    void UpdateEnabledStates();
    QString ShownSetFilePath() const;

    bool headingSet_ = false;
};
