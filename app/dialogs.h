#pragma once

#include <QString>

class QWidget;

// The operator's answer to the question before unsaved work is left.
enum class UnsavedWorkAnswer { Save, Discard, Cancel };
// The answer to a question with Tak, Nie and Anuluj.
enum class YesNoCancel { Yes, No, Cancel };

// Every message box and file dialog of the program goes through here, so
// that tests can answer them and the texts stay in one place.
class DialogLayer {
public:
    virtual ~DialogLayer() = default;
    // A box titled "Palvero" with the text and one OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // The same with an error icon: the default error display.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // A Yes/No question with no icon; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text,
                          bool yesIsDefault) = 0;
    // The save dialog offering `proposedName`; an empty result means cancelled.
    virtual QString GetSaveFileName(QWidget* parent, const QString& proposedName) = 0;
    // The open dialog; an empty result means cancelled.
    virtual QString GetOpenFileName(QWidget* parent) = 0;
    // "Tekst nie został zapisany. Zapisać zmiany?" with Tak (the default),
    // Nie and Anuluj (also Esc and the box's close box).
    virtual UnsavedWorkAnswer AskToSaveUnsavedWork(QWidget* parent) = 0;
    // A question in a box titled "Palvero" with Tak (the default), Nie and
    // Anuluj (also Esc and the box's close box).
    virtual YesNoCancel AskYesNoCancel(QWidget* parent, const QString& text) = 0;
};

// The program's dialog layer (the real one unless a test put its own).
DialogLayer& Dialogs();
// Replaces the dialog layer; nullptr restores the real one. The caller keeps
// ownership.
void SetDialogs(DialogLayer* layer);

// The filter of both file dialogs.
inline const QString kTextFileFilter = QStringLiteral("Pliki tekstowe (*.txt)");

// ShowMessage with the main window as owner.
void ShowMessage(const QString& text);
