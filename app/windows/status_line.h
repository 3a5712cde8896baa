#pragma once

#include <QLabel>

// The status line's text: it takes the width the window gives it and, where
// that is too little, shortens the file name in its middle, so that both
// the folder's start and the name's end stay readable. The whole name stays
// in the tooltip and the accessible description.
class StatusLine : public QLabel {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent);

    // Shows `text`, in which `fileName` (possibly empty) is the part that
    // may be shortened: its last occurrence.
    void setStatus(const QString& text, const QString& fileName);
    // The text as given, before any shortening.
    const QString& fullText() const { return fullText_; }
    const QString& fileName() const { return fileName_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QString fullText_;
    QString fileName_;
};
