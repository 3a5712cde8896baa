#include "form4.h"

#include "windows.h"

TForm4::TForm4(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setWindowTitle(QStringLiteral("Nowy zestaw"));
    setFont(WindowFont());
    resize(209, 492);
}
