/*
 * Tells the spelling marks' event filters whether a key continues the word being typed, and fills
 * their context menus with items that call back into the marks.
 */
#include "spelling_menu.h"

#include <QAction>
#include <QMenu>

#include "encoding/windows1250.h"
#include "error_display.h"
#include "search/spelling_words.h"
#include "text_conversion.h"

bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

bool IsLetterText(const QString& text) {
    // Arrows and other keys without text would otherwise pass the loop unchecked and count as
    // letters.
    if (text.isEmpty()) return false;
    for (QChar c : text) {
        if (!palvero::IsWindows1250Letter(palvero::UnicodeToWindows1250(c.unicode()))) return false;
    }
    return true;
}

void AddSpellingItems(QMenu& menu, const std::vector<std::string>& suggestions, QObject* context,
                      std::function<void(const std::string&)> replace,
                      std::function<void()> addWord) {
    // Everything is inserted before this one fixed item, so suggestions keep their order; in an
    // empty menu it is null and insertAction appends.
    QAction* first = menu.actions().value(0);
    for (const std::string& suggestion : suggestions) {
        auto* action = new QAction(FromWindows1250(suggestion), &menu);
        // Captured by copy, since the item is triggered after this function has returned.
        QObject::connect(action, &QAction::triggered, context,
                         [=] { RunHandler([&] { replace(suggestion); }); });
        menu.insertAction(first, action);
    }
    auto* add = new QAction(QStringLiteral("Dodaj do słownika"), &menu);
    QObject::connect(add, &QAction::triggered, context, [=] { RunHandler([&] { addWord(); }); });
    menu.insertAction(first, add);
    menu.insertSeparator(first);
}
