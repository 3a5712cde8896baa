#pragma once

#include <string>

#include "formats/set_file.h"
#include "secondary_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Nowy zestaw": composes a set and writes its set file while the operator
// works. "Ustaw" creates the file with its title block, each "Dodaj" appends
// one entry, "Zapisz" ends the file. Hiding the window resets nothing. It
// shares no state with the other windows.
class SetWindow : public SecondaryWindow {
    Q_OBJECT
public:
    explicit SetWindow(QWidget* parent = nullptr);

    // The program is about to end: a set file still open is offered to be
    // finished as "Zapisz" finishes it. True when the program may end.
    bool MayLeave();

private:
    void numberChanged();
    void titleChanged();
    void setHeading();
    void addText();
    // True when the set file was finished and closed; a failure is shown.
    bool saveSet();
    // Number and title are fixed by the first successful "Ustaw"; "Dodaj" and
    // "Zapisz" work only on an open set file.
    void updateEnabledStates();
    QString shownSetFilePath() const;
    void showFailure(const QString& text);

    QLineEdit* numberField_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    QPushButton* setHeadingButton_ = nullptr;
    QLineEdit* textNumberField_ = nullptr;
    QLineEdit* pageCountField_ = nullptr;
    QPushButton* addButton_ = nullptr;
    // Its text keeps CR LF breaks, as the list is composed.
    QLabel* chosenTexts_ = nullptr;
    QPushButton* saveButton_ = nullptr;

    // The set being composed, in Windows-1250. setNumber_ stays empty until
    // the number field first changes.
    std::string setNumber_;
    std::string setTitle_;
    std::string wrappedSetTitle_;
    // Relative to the current directory at the moment of "Ustaw".
    std::string setFilePath_;
    // Open from "Ustaw" to "Zapisz"; when the program ends it is closed as it
    // stands, with every entry added so far.
    palvero::SetFileStream setFile_;
    bool headingSet_ = false;
    // The operator chose to leave the open set file as it is; asked again
    // once it changes.
    bool leaveUnfinished_ = false;
};
