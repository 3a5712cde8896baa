#include "file_errors.h"

QString ReadFailureMessage(palvero::ReadFailure failure, const QString& path) {
    switch (failure) {
        case palvero::ReadFailure::TooLarge:
            return QStringLiteral("Text exceeds memo capacity");
        case palvero::ReadFailure::CannotOpen:
        case palvero::ReadFailure::None:
            break;
    }
    return QStringLiteral("Cannot open file ") + path;
}

QString ReplaceFailureMessage(palvero::ReplaceFailure) {
    // One message for every reason: the operator's next step is the same,
    // another place or another try, and the old file is as it was.
    return QStringLiteral("Wystapił błąd zapisu.");
}

QString RestoreFailedMessage(const QString& backup) {
    return QStringLiteral(
               "Nie udało się przywrócić poprzedniej treści pliku. Jest ona zachowana w kopii "
               "zapasowej:\n%1")
        .arg(backup);
}

QString LeftBackupMessage(const QString& file, const QString& backup) {
    return QStringLiteral(
               "Zapis pliku %1 nie został dokończony. Poprzednia treść pliku jest zachowana w "
               "kopii zapasowej:\n%2")
        .arg(file, backup);
}
