#pragma once

#include <QString>

#include <optional>

namespace tovra::app {

// The user text for a sign-in or sign-up error code in the UI language ("tr", "ru", anything else
// English). Codes the table does not know, or none, give the fallback when one is given, else
// the language's "sign in failed" text.
QString errorText(const QString& language, const std::optional<QString>& code,
                  const std::optional<QString>& fallback = std::nullopt);

}  // namespace tovra::app
