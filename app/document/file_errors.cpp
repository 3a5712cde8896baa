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
