#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// "Przejdź do strony": one number field, 0 to the last page. A number out of
// range, or no number, is refused with a message naming the range and the
// dialog stays open; Anuluj or Esc closes it and goes nowhere.
class GoToPageDialog : public QDialog {
    Q_OBJECT
public:
    explicit GoToPageDialog(QWidget* parent);

    // Shows the dialog for pages 0 to `lastPage`, offering `currentPage`.
    void ask(int lastPage, int currentPage);
    // OK: goes there when the number is in range.
    void accept() override;

signals:
    void pageChosen(int page);

private:
    void showRange(int lastPage);

    QLabel* label_ = nullptr;
    QLineEdit* field_ = nullptr;
    int lastPage_ = 0;
};
