#pragma once

#include <QWidget>

// "Nowy zestaw": composes a set and writes its set file.
class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
};
