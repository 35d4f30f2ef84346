#pragma once

#include <QString>

#include <optional>

namespace tovra::app {

// The user text for a sign-in or sign-up error code, in the language of the translators
// installed now. Codes the table does not know, or none, give the fallback when one is given,
// else the "sign in failed" text.
QString errorText(const std::optional<QString>& code, const std::optional<QString>& fallback = std::nullopt);

}  // namespace tovra::app
