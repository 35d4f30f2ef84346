/*
 * Formats each exception's text at construction, so what() just returns a pointer.
 */
#include "backend/api_exception.hpp"

namespace tovra::app {

// m_code is declared before m_text, so the text reads the filled member, not the moved-from
// parameter.
ApiException::ApiException(int statusCode, QString code)
    : m_statusCode(statusCode),
      m_code(std::move(code)),
      m_text(QStringLiteral("ApiException(%1): %2").arg(statusCode).arg(m_code).toStdString()) {}

RequestException::RequestException(QString code, QString detail)
    : m_code(std::move(code)),
      m_text((detail.isEmpty() ? m_code : m_code + QStringLiteral(": ") + detail).toStdString()) {}

}  // namespace tovra::app
