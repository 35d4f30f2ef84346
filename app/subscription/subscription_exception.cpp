/*
 * Composes both strings up front, so that what() can hand out a pointer without building anything.
 */
#include "subscription/subscription_exception.hpp"

namespace tovra::app {

// m_text reads m_code, which works because m_code is declared, and so initialised, first.
SubscriptionException::SubscriptionException(std::string code)
    : m_code(std::move(code)), m_text("SubscriptionException: " + m_code) {}

SubscriptionException SubscriptionException::parseError(std::string_view detail) {
    return SubscriptionException(std::string(subscription_error::kParseError) + std::string(detail));
}

}  // namespace tovra::app
