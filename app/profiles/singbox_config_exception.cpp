/*
 * Composes the full text once at construction, so what() can return a pointer that lives as long
 * as the exception.
 */
#include "profiles/singbox_config_exception.hpp"

#include <utility>

namespace tovra::app {

SingboxConfigException::SingboxConfigException(std::string code)
    : m_code(std::move(code)), m_text("SingboxConfigException(" + m_code + ")") {}

std::string SingboxConfigException::toString() const {
    return m_text;
}

}  // namespace tovra::app
