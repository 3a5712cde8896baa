// Saving and opening page text files from the main window.
#include "form1.h"

void TForm1::SaveText() {}

void TForm1::OpenText() {}

void TForm1::ImportPageHeaders() {}
