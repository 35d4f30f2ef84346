#include "account/error_text.hpp"

#include <gtest/gtest.h>

using tovra::app::errorText;

namespace {

TEST(ErrorTextTest, ThreeLanguagesAndFallback) {
    struct Case {
        const char* language;
        const char* code;      // nullptr: none
        const char* fallback;  // nullptr: none
        const char* text;
    };
    const Case cases[] = {
        {"en", "invalid_credentials", nullptr, "Invalid email or password"},
        {"tr", "invalid_credentials", nullptr, "Geçersiz e-posta veya şifre"},
        {"ru", "invalid_credentials", nullptr, "Неверный email или пароль"},
        {"en", "device_limit_reached", nullptr,
         "Device limit reached. Remove a device from your account on the website to sign in here."},
        {"ru", "unexpected_error", "ignored", "Произошла непредвиденная ошибка. Повторите попытку."},
        {"tr", "invalid_totp", nullptr, "Geçersiz doğrulama kodu"},
        {"en", "storage_unavailable", "ignored",
         "The system keyring could not be used, so you have been signed out. Unlock the keyring and sign in "
         "again."},
        {"tr", "storage_unavailable", nullptr,
         "Sistem anahtarlığına erişilemediği için oturumunuz kapatıldı. Anahtarlığın kilidini açıp tekrar "
         "giriş yapın."},
        {"ru", "storage_unavailable", nullptr,
         "Не удалось обратиться к системному хранилищу паролей, поэтому вы вышли из аккаунта. Разблокируйте "
         "хранилище и войдите снова."},
        {"de", "account_banned", nullptr, "Your account has been suspended"},
        {"en", "some_new_code", nullptr, "Sign in failed."},
        {"tr", "some_new_code", nullptr, "Giriş başarısız."},
        {"ru", nullptr, nullptr, "Не удалось войти."},
        {"en", "some_new_code", "Sign up failed.", "Sign up failed."},
        {"ru", nullptr, "Ошибка регистрации", "Ошибка регистрации"},
    };
    for (const Case& c : cases) {
        const auto code = c.code ? std::optional<QString>(QString::fromUtf8(c.code)) : std::nullopt;
        const auto fallback =
            c.fallback ? std::optional<QString>(QString::fromUtf8(c.fallback)) : std::nullopt;
        EXPECT_EQ(errorText(QString::fromUtf8(c.language), code, fallback), QString::fromUtf8(c.text))
            << c.language << " " << (c.code ? c.code : "(none)");
    }
}

}  // namespace
