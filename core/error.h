#pragma once

#include <stdexcept>
#include <string>

namespace palvero {

// An error that ends the operation that raised it and reaches the
// application's error display with its text (UTF-8).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace palvero
