#pragma once

#include <QString>
#include <QStringList>
#include <deque>

#include "dialogs.h"

// Answers the program's message boxes and file dialogs in tests, and records
// what was shown. Installed for the lifetime of the object.
class FakeDialogs : public DialogLayer {
public:
    struct Shown {
        // "message", "error", "question", "unsaved", "threeway", "save", "open"
        QString kind;
        QString caption;
        QString text;
        bool yesIsDefault = false;
    };

    FakeDialogs() { SetDialogs(this); }
    ~FakeDialogs() override { SetDialogs(nullptr); }

    void ShowMessage(QWidget*, const QString& text) override {
        shown.push_back({QStringLiteral("message"), QStringLiteral("Palvero"), text});
    }
    void ShowError(QWidget*, const QString& text) override {
        shown.push_back({QStringLiteral("error"), QStringLiteral("Palvero"), text});
    }
    bool AskYesNo(QWidget*, const QString& caption, const QString& text,
                  bool yesIsDefault) override {
        shown.push_back({QStringLiteral("question"), caption, text, yesIsDefault});
        return Next(answers) == QStringLiteral("yes");
    }
    QString GetSaveFileName(QWidget*, const QString& proposedName) override {
        shown.push_back({QStringLiteral("save"), QString(), proposedName});
        return Next(fileNames);
    }
    QString GetOpenFileName(QWidget*) override {
        shown.push_back({QStringLiteral("open"), QString(), QString()});
        return Next(fileNames);
    }

    UnsavedWorkAnswer AskToSaveUnsavedWork(QWidget*) override {
        shown.push_back({QStringLiteral("unsaved"), QStringLiteral("Palvero"), QString(), true});
        const QString answer = Next(unsavedWorkAnswers);
        if (answer == QStringLiteral("yes")) return UnsavedWorkAnswer::Save;
        if (answer == QStringLiteral("no")) return UnsavedWorkAnswer::Discard;
        return UnsavedWorkAnswer::Cancel;
    }

    YesNoCancel AskYesNoCancel(QWidget*, const QString& text) override {
        shown.push_back({QStringLiteral("threeway"), QStringLiteral("Palvero"), text, true});
        const QString answer = Next(threeWayAnswers);
        if (answer == QStringLiteral("yes")) return YesNoCancel::Yes;
        if (answer == QStringLiteral("no")) return YesNoCancel::No;
        return YesNoCancel::Cancel;
    }

    // The texts shown, in order, of one kind.
    QStringList Texts(const QString& kind) const {
        QStringList texts;
        for (const Shown& s : shown) {
            if (s.kind == kind) texts << s.text;
        }
        return texts;
    }

    std::deque<QString> answers;  // "yes" or "no" for each question
    // "yes", "no" or "cancel" for each unsaved-work question; none left = cancel
    std::deque<QString> unsavedWorkAnswers;
    // "yes", "no" or "cancel" for each Tak/Nie/Anuluj question; none left = cancel
    std::deque<QString> threeWayAnswers;
    std::deque<QString> fileNames;  // each file dialog's result; empty = cancel
    std::vector<Shown> shown;

private:
    static QString Next(std::deque<QString>& queue) {
        if (queue.empty()) return QString();
        QString value = queue.front();
        queue.pop_front();
        return value;
    }
};
