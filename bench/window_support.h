#pragma once

#include <QString>
#include <string>
#include <vector>

#include "dialogs.h"

class MainWindow;
class PageView;
class QPlainTextEdit;
class QWidget;

// Answers the window's file dialogs with a name set beforehand and keeps the
// last message, so that the benchmarks can check what happened.
class BenchDialogs : public DialogLayer {
public:
    void ShowMessage(QWidget*, const QString& text) override { lastMessage = text; }
    void ShowError(QWidget*, const QString& text) override { lastError = text; }
    bool AskYesNo(QWidget*, const QString&, const QString&, bool) override { return true; }
    QString GetSaveFileName(QWidget*, const QString&) override { return fileName; }
    QString GetOpenFileName(QWidget*) override { return fileName; }
    // The text on screen is left without saving: the open is what is timed,
    // the question's look at the text included.
    UnsavedWorkAnswer AskToSaveUnsavedWork(QWidget*) override { return UnsavedWorkAnswer::Discard; }
    YesNoCancel AskYesNoCancel(QWidget*, const QString&) override { return YesNoCancel::Cancel; }

    QString fileName;
    QString lastMessage;
    QString lastError;
};

// The program's windows, created once, as start-up creates them, and shown.
BenchDialogs& WindowDialogs();
void EnsureWindows();
// The main window once EnsureWindows made it, else nullptr; its editing widget.
MainWindow* BenchWindow();
PageView* BenchTextEdit();

// A bare QPlainTextEdit with the editing area's font, size and wrapping,
// shown as a window of its own.
QPlainTextEdit* BareWidget();

// Puts a text in the window (a text open under a file name) or in the bare
// widget, unless it holds that text already. `id` names the text.
void ShowInWindow(const std::string& id, const std::vector<std::string>& lines);
void ShowInBare(const std::string& id, const std::vector<std::string>& lines);
// Forgets which text they hold, after a case changed it.
void ForgetWindowText();
void ForgetBareText();

// The key event a keyboard sends for a character, pressed and released.
void PressAndRelease(QWidget* widget, QChar character);
// Delivers what is pending, the paint of what changed and the spelling
// check of the window included.
void Settle();

QString JoinForWidget(const std::vector<std::string>& lines);

// The laid-out text of `lines` lines as a page text file, and as plain lines
// ended by line feeds; written once into the scratch folder.
std::string PageFileOf(int lines);
std::string PlainFileOf(int lines);
