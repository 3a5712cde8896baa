#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QMenu;
class QObject;

// What the editing area's spelling marks share, over the widget and over
// our own view alike.

// Shift, Ctrl, Alt, Meta, AltGr: a key that ends no typed word.
bool IsModifierKey(int key);
// Text of Windows-1250 letters only: a key that goes on with a word.
bool IsLetterText(const QString& text);

// Puts in front of the menu's items the dictionary's suggestions for a
// misspelt word (Windows-1250), then "Dodaj do słownika" and a separator.
// `replace` takes the chosen suggestion; `addWord` puts the word in the
// user's list. Both run as handlers (errors shown), in `context`.
void AddSpellingItems(QMenu& menu, const std::vector<std::string>& suggestions, QObject* context,
                      std::function<void(const std::string&)> replace,
                      std::function<void()> addWord);
