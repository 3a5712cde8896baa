#pragma once

#include "page_document.h"

// Tells the windows that the document's work from here to the end of the
// scope may take a while, so that they can say so before it starts.
class LongWork {
public:
    explicit LongWork(PageDocument& document) : document_(document) {
        emit document_.longWorkStarted();
    }
    ~LongWork() { emit document_.longWorkEnded(); }
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

private:
    PageDocument& document_;
};
