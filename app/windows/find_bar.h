#pragma once

#include <QWidget>

#include "page_document.h"

class QLabel;
class QLineEdit;
class QPushButton;
class SpokenNotice;

// The one-line find field below the editing area: not a window of its own,
// so the text stays in reach while it is open. It only asks; the main window
// searches and tells it what came of it.
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent);

    // Shows the bar with the focus in its field and the field's text
    // selected; `sought`, when not empty, replaces that text first.
    void open(const QString& sought);
    QString sought() const;
    // Says in the bar how the last search ended.
    void showOutcome(PageDocument::FindOutcome outcome);

signals:
    // The operator changed the sought text.
    void soughtEdited(const QString& sought);
    void nextWanted();
    void previousWanted();
    // Esc or "Zamknij": the bar is hidden already.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void close();

    QLabel* label_ = nullptr;
    QLineEdit* field_ = nullptr;
    QLabel* outcome_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    SpokenNotice* notice_ = nullptr;
};
