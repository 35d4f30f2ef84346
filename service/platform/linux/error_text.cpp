/*
 * Returns the text supplied by the error's own category, unchanged.
 */
#include "platform/error_text.hpp"

namespace tovra::service::platform {

std::string errorText(const std::error_code& error) {
    return error.message();
}

}  // namespace tovra::service::platform
