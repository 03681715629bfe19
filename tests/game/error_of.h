#pragma once
#include <functional>
#include <string>

#include "zelvo/failure.h"

namespace kandrel::test {

// The text of the zelvo::Exception the call raises, or "no error".
inline std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const zelvo::Exception& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace kandrel::test
