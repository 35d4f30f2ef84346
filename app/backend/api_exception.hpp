#pragma once

#include <QString>

#include <exception>
#include <string>

namespace tovra::app {

// A failed backend call: the HTTP status of the reply and one lower-case error code.
class ApiException : public std::exception {
public:
    ApiException(int statusCode, QString code);
    int statusCode() const { return m_statusCode; }
    QString code() const { return m_code; }
    // "ApiException(401): invalid_credentials"
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    int m_statusCode;
    QString m_code;
    std::string m_text;
};

// A backend call that failed without a usable reply envelope: "timeout", "network_error" (with the
// transport's text after ": "), "invalid_data" (data that is not an object), "missing_url".
// Callers treat these as errors other than ApiException.
class RequestException : public std::exception {
public:
    explicit RequestException(QString code, QString detail = {});
    QString code() const { return m_code; }
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    QString m_code;
    std::string m_text;
};

}  // namespace tovra::app
