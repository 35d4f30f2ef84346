#pragma once

namespace tovra::app {

// Local biometric sign-in. Registered for completeness; the application never asks it to
// authenticate.
class BiometricAuth {
public:
    virtual ~BiometricAuth() = default;
    virtual bool available() const = 0;
};

// This machine has none: always unavailable.
class UnavailableBiometricAuth final : public BiometricAuth {
public:
    bool available() const override { return false; }
};

}  // namespace tovra::app
