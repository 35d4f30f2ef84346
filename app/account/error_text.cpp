#include "account/error_text.hpp"

namespace tovra::app {
namespace {

struct Row {
    const char* code;
    const char* tr;
    const char* ru;
    const char* en;
};

const Row kRows[] = {
    {"invalid_credentials", "Geçersiz e-posta veya şifre", "Неверный email или пароль",
     "Invalid email or password"},
    {"account_banned", "Hesabınız askıya alınmıştır", "Ваш аккаунт заблокирован",
     "Your account has been suspended"},
    {"invalid_totp", "Geçersiz doğrulama kodu", "Неверный код подтверждения", "Invalid verification code"},
    {"email_already_registered", "Bu e-posta adresi zaten kayıtlı", "Этот email уже зарегистрирован",
     "This email is already registered"},
    {"validation_error", "Girdiğiniz bilgileri kontrol edin", "Проверьте правильность введённых данных",
     "Please check the information you entered"},
    {"unexpected_error", "Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.",
     "Произошла непредвиденная ошибка. Повторите попытку.", "Something went wrong. Please try again."},
    {"device_limit_reached",
     "Cihaz limitiniz doldu. Yeni bir cihaz için hesabınızdan (web sitesi) bir cihazı kaldırın.",
     "Достигнут лимит устройств. Удалите устройство в личном кабинете на сайте, чтобы войти здесь.",
     "Device limit reached. Remove a device from your account on the website to sign in here."},
    // The renewed sign-in could not be kept in the system keyring, so the session was ended.
    {"storage_unavailable",
     "Sistem anahtarlığına erişilemediği için oturumunuz kapatıldı. Anahtarlığın kilidini açıp tekrar giriş "
     "yapın.",
     "Не удалось обратиться к системному хранилищу паролей, поэтому вы вышли из аккаунта. Разблокируйте "
     "хранилище и войдите снова.",
     "The system keyring could not be used, so you have been signed out. Unlock the keyring and sign in "
     "again."},
};

const Row kFailed = {"", "Giriş başarısız.", "Не удалось войти.", "Sign in failed."};

QString pick(const Row& row, const QString& language) {
    const char* text = language == QLatin1String("tr")   ? row.tr
                       : language == QLatin1String("ru") ? row.ru
                                                         : row.en;
    return QString::fromUtf8(text);
}

}  // namespace

QString errorText(const QString& language, const std::optional<QString>& code,
                  const std::optional<QString>& fallback) {
    if (code) {
        for (const Row& row : kRows)
            if (*code == QLatin1String(row.code)) return pick(row, language);
    }
    if (fallback) return *fallback;
    return pick(kFailed, language);
}

}  // namespace tovra::app
