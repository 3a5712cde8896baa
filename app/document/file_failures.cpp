/*
 * Looks up the text and the kind of display for a failure, then shows it: both read failures go to
 * ShowException, a failed save to the plain ShowMessage.
 */
#include "file_failures.h"

#include "dialogs.h"
#include "error_display.h"

namespace {

struct Report {
    QString text;
    // Shown as the error display shows errors (with its icon), or as a
    // plain message.
    bool asError = false;
};

Report ReportFor(FileFailure failure, const QString& path) {
    switch (failure) {
        case FileFailure::CannotRead:
            return {QStringLiteral("Cannot open file ") + path, true};
        case FileFailure::TooLarge:
            return {QStringLiteral("Text exceeds memo capacity"), true};
        case FileFailure::CannotReplace:
            return {QStringLiteral("Wystapił błąd zapisu."), false};
    }
    // Reached only by a value outside the enumerators; its empty text would be shown as a plain
    // message.
    return {};
}

}  // namespace

void ReportFileFailure(FileFailure failure, const QString& path) {
    const Report report = ReportFor(failure, path);
    if (report.asError) {
        ShowException(report.text);
    } else {
        ShowMessage(report.text);
    }
}
