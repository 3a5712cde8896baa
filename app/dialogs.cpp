#include "dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "program_settings.h"

namespace {

// The open dialog is created once, like the window's dialog components, so
// it remembers the name it was last used with. Both dialogs start in the
// folder either was last used in, this start or an earlier one.
class QtDialogLayer : public DialogLayer {
public:
    void ShowMessage(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Palvero"), text, QMessageBox::Ok,
                        parent);
        box.exec();
    }

    void ShowError(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Palvero"), text, QMessageBox::Ok,
                        parent);
        box.exec();
    }

    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text,
                  bool yesIsDefault) override {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.setDefaultButton(yesIsDefault ? QMessageBox::Yes : QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    QString GetSaveFileName(QWidget* parent, const QString& proposedName) override {
        // A new dialog every time, in the folder of the last save: a reused
        // one keeps the last name in its field, as selectFile("") clears
        // nothing, and the name offered must be exactly proposedName.
        QFileDialog dialog(parent);
        SetUp(dialog);
        StartInLastFolder(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // No overwrite question and no extension added: the name is used as typed.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setDefaultSuffix(QString());
        dialog.selectFile(proposedName);
        return RunFileDialog(dialog);
    }

    QString GetOpenFileName(QWidget* parent) override {
        QFileDialog& dialog = FileDialog(openDialog_, parent);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Any name, not only an existing file's: a name that is not there
        // goes back to the caller, whose load reports it, rather than being
        // refused without a word.
        dialog.setFileMode(QFileDialog::AnyFile);
        StartInLastFolder(dialog);
        return RunFileDialog(dialog);
    }

    UnsavedWorkAnswer AskToSaveUnsavedWork(QWidget* parent) override {
        switch (
            AskYesNoCancel(parent, QStringLiteral("Tekst nie został zapisany. Zapisać zmiany?"))) {
            case YesNoCancel::Yes:
                return UnsavedWorkAnswer::Save;
            case YesNoCancel::No:
                return UnsavedWorkAnswer::Discard;
            case YesNoCancel::Cancel:
                break;
        }
        return UnsavedWorkAnswer::Cancel;
    }

    YesNoCancel AskYesNoCancel(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Palvero"), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
            case QMessageBox::Yes:
                return YesNoCancel::Yes;
            case QMessageBox::No:
                return YesNoCancel::No;
            default:
                return YesNoCancel::Cancel;
        }
    }

private:
    static QFileDialog& FileDialog(QPointer<QFileDialog>& slot, QWidget* parent) {
        if (!slot) {
            slot = new QFileDialog(parent);
            SetUp(*slot);
        }
        return *slot;
    }

    static void SetUp(QFileDialog& dialog) {
        dialog.setNameFilter(kTextFileFilter);
        // Qt's own dialog, the same on every desktop.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    }

    void StartInLastFolder(QFileDialog& dialog) {
        const QString& folder = Settings().LastFolder();
        if (!folder.isEmpty()) dialog.setDirectory(folder);
    }

    // Read at the first dialog, not at start: a test double never reads it.
    ProgramSettings& Settings() {
        if (!settings_) settings_ = std::make_unique<ProgramSettings>();
        return *settings_;
    }

    QString RunFileDialog(QFileDialog& dialog) {
        const int result = dialog.exec();
        // A name typed with its folder can leave the name field's completion
        // list open after the dialog has closed, where it would take the
        // operator's next key.
        for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
            if (completer->popup()) completer->popup()->hide();
        }
        if (result != QDialog::Accepted) return QString();
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty()) return QString();
        Settings().SetLastFolder(QFileInfo(files.first()).absolutePath());
        return files.first();
    }

    std::unique_ptr<ProgramSettings> settings_;
    QPointer<QFileDialog> openDialog_;
};

QtDialogLayer& RealDialogs() {
    static QtDialogLayer layer;
    return layer;
}

DialogLayer* current = nullptr;

}  // namespace

DialogLayer& Dialogs() {
    return current ? *current : RealDialogs();
}

void SetDialogs(DialogLayer* layer) {
    current = layer;
}

void ShowMessage(const QString& text) {
    QWidget* owner = QApplication::activeWindow();
    Dialogs().ShowMessage(owner, text);
}
