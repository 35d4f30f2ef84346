#pragma once

#include <QObject>

namespace tovra::app {

// The outcome of one sign-in attempt.
namespace LoginResultNs {
Q_NAMESPACE
enum class LoginResult {
    Success,      // signed in; the user and tokens are stored
    Requires2fa,  // the account wants its second-factor code; nothing stored
    Failure,      // see AuthController::lastErrorCode
};
Q_ENUM_NS(LoginResult)
}  // namespace LoginResultNs
using LoginResultNs::LoginResult;

}  // namespace tovra::app
