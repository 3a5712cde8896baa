#pragma once

#include <string>

// What the program tells the operator after saving, as the tests read it back.
inline const std::string kSaved = "Plik został zapisany we wskazanej lokalizacji.";
inline const std::string kSaveFailed = "Wystapił błąd zapisu.";
