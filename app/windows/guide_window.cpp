#include "guide_window.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

#include "window_placement.h"

namespace {

constexpr int kBlockPosition = Qt::UserRole;

// A pane with its label above it; the label's access key reaches the pane.
QWidget* LabelledPane(const QString& caption, QWidget* pane) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, box);
    label->setBuddy(pane);
    pane->setAccessibleName(QString(caption).remove(u'&'));
    layout->addWidget(label);
    layout->addWidget(pane, 1);
    return box;
}

}  // namespace

GuideWindow::GuideWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Podręcznik"));
    setObjectName(QStringLiteral("guideWindow"));
    // Read beside the text it explains: the main window stays usable.
    setModal(false);
    setSizeGripEnabled(true);

    contents_ = new QTreeWidget;
    contents_->setObjectName(QStringLiteral("guideContents"));
    contents_->setHeaderHidden(true);
    contents_->setColumnCount(1);
    // A read-only text, not a QTextBrowser: assistive technology meets a
    // browser as a label, which a screen reader may read whole at once,
    // and this as a text it reads line by line. A caret the arrow keys move
    // makes that reading possible, and Page Down scrolls.
    text_ = new QTextEdit;
    text_->setObjectName(QStringLiteral("guideText"));
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(LabelledPane(QStringLiteral("&Spis treści"), contents_));
    splitter->addWidget(LabelledPane(QStringLiteral("&Tekst podręcznika"), text_));
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    setTabOrder(contents_, text_);

    // Compiled into the program, so that the build tree and the package
    // show the same guide.
    QFile guide(QStringLiteral(":/guide/guide.html"));
    if (guide.open(QIODevice::ReadOnly)) text_->setHtml(QString::fromUtf8(guide.readAll()));
    fillContents();

    connect(contents_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { showSection(item); });
    // Enter (or a double click) goes on to read the section.
    connect(contents_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        showSection(item);
        text_->setFocus(Qt::OtherFocusReason);
    });

    // Every heading of the contents whole, the text beside it at a width
    // that reads well.
    int widest = 0;
    for (QTreeWidgetItemIterator item(contents_); *item; ++item) {
        const int depth = (*item)->parent() ? 2 : 1;
        widest = std::max(widest, depth * contents_->indentation() +
                                      contents_->fontMetrics().horizontalAdvance((*item)->text(0)));
    }
    contents_->setMinimumWidth(widest + 2 * contents_->frameWidth() +
                               2 * contents_->fontMetrics().averageCharWidth() +
                               contents_->verticalScrollBar()->sizeHint().width());
    constexpr int kTextWidth = 640;
    resize(contents_->minimumWidth() + kTextWidth, 620);
    splitter->setSizes({contents_->minimumWidth(), kTextWidth});
    text_->setFocus();
}

void GuideWindow::fillContents() {
    // The sections (level 2) and their parts (level 3); the guide's title is
    // the window's own.
    QTreeWidgetItem* section = nullptr;
    for (QTextBlock block = text_->document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level != 2 && level != 3) continue;
        QTreeWidgetItem* item = nullptr;
        if (level == 2 || section == nullptr) {
            item = new QTreeWidgetItem(contents_);
            section = item;
        } else {
            item = new QTreeWidgetItem(section);
        }
        item->setText(0, block.text());
        item->setData(0, kBlockPosition, block.position());
    }
    contents_->expandAll();
}

void GuideWindow::showSection(const QTreeWidgetItem* item) {
    if (item == nullptr) return;
    const QTextBlock heading = text_->document()->findBlock(item->data(0, kBlockPosition).toInt());
    text_->setTextCursor(QTextCursor(heading));
    const QRectF place = text_->document()->documentLayout()->blockBoundingRect(heading);
    text_->verticalScrollBar()->setValue(static_cast<int>(place.top()));
}

void GuideWindow::showAndRaise() {
    ShowAndRaiseCentredOnce(*this, shownBefore_);
}
