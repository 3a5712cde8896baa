#include "page_document.h"

#include "pages/new_text.h"
#include "pages/page_geometry.h"
#include "recovery_copy.h"
#include "text_conversion.h"
#include "window_editing_area.h"

PageDocument::PageDocument(std::unique_ptr<WindowEditingArea> area, QWidget* window,
                           QObject* parent)
    : QObject(parent), window_(window), area_(std::move(area)) {
    connect(area_.get(), &WindowEditingArea::operatorEdited, this,
            &PageDocument::EmptyWhileNoTextIsOpen);
    // The empty text at start is what the operator has nothing to lose of.
    RecordSavedText();
    StartRecoveryCopy();
}

PageDocument::~PageDocument() = default;

void PageDocument::SetCurrentFileName(const QString& name) {
    if (name == currentFileName_) return;
    currentFileName_ = name;
    emit nameChanged(currentFileName_);
}

int PageDocument::LastPageIndex() const {
    return palvero::LastPageIndex(*area_);
}

int PageDocument::CaretPage() const {
    return palvero::CaretPageIndex(*area_);
}

int PageDocument::CaretColumn() const {
    return palvero::CaretColumn(*area_);
}

QString PageDocument::StatusLine() const {
    return QString::fromUtf8(palvero::StatusLineText(CaretPage(), LastPageIndex(), CaretColumn(),
                                                     currentFileName_.toStdString()));
}

// Every entry is accepted; the area holds single-byte text, so the number is
// taken as the area would hold it, and the file name is made of the same
// characters.
void PageDocument::NewText(const QString& typedNumber) {
    const std::string number = palvero::TextNumber(ToWindows1250(typedNumber));
    SetCurrentFileName(FromWindows1250(palvero::TextFileName(number)));
    area_->Add(palvero::TextFirstLine(number));
}
