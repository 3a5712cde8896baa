// The page editor's handlers of the main window: typing, the timer, repair
// and clearing.
#include "form1.h"
#include "memo_editing_area.h"

void TForm1::Memo1KeyPress(QChar key, const std::function<void()>& applyKey) {
    Q_UNUSED(key);
    area_->RunAsOneEdit([] {}, applyKey);
}

void TForm1::Timer1Timer() {}

void TForm1::LayoutPages() {}

void TForm1::RepairFormatting() {}

void TForm1::ClearText() {}
