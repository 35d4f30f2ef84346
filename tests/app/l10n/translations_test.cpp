/*
 * Checks the app's Turkish and Russian translations at three levels. The Linguist source files are
 * parsed into messages, whose live entries must all be translated and must match between the two
 * languages. Copies of those files are then refreshed by lupdate from the current sources, so that
 * a text without a translation turns up in the same check for missing ones. Last, the compiled
 * catalogues are loaded from the resources and compared with a table of fixed wordings. The first
 * two levels share the parser and the check; the third reads no .ts file.
 */
#include "qt_test_app.hpp"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <vector>

namespace {

// The macro has to expand to a quoted string, since QStringLiteral accepts nothing but a literal.
// The .ts paths and the working directory of lupdate both start from here.
const QString kSourceDir = QStringLiteral(TOVRA_SOURCE_DIR);
const QString kTranslations = kSourceDir + QStringLiteral("/app/l10n/translations");
// The position in this array is also the index into keys and copies below. The loops that use it
// as an index run to a literal 2, so a further language needs those bounds and the size of keys
// changed as well.
const char* const kLanguages[] = {"tr", "ru"};

// One message element of a .ts file, together with the context it stood under.
struct Message {
    QString context;
    QString source;
    QString type;              // "", "unfinished", "vanished", "obsolete"
    QStringList translations;  // one, or one per plural form
    // Context and source together identify a text, because the same source may stand in several
    // contexts: "MainShell / Home" and "NotFoundPage / Home" are two entries.
    QString key() const { return context + QStringLiteral(" / ") + source; }
    // An unfinished message is live too: its text is still in use and merely waits for a
    // translation. Vanished and obsolete ones stay in the file for texts the sources no longer
    // hold.
    bool live() const { return type != QLatin1String("vanished") && type != QLatin1String("obsolete"); }
};

// The messages of a Qt Linguist file; an unreadable or malformed file fails the calling test.
std::vector<Message> readTs(const QString& path) {
    std::vector<Message> out;
    QFile file(path);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failure is recorded
    // here and the caller still gets whatever could be read.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    // Carried from one message to the next: a context names itself once, ahead of its messages,
    // and the name holds until the next name element replaces it.
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            Message m{context, {}, {}, {}};
            // This call returns false at the end tag of the message, which ends the loop. It
            // relies on each branch consuming its child element completely; a child left half read
            // would make the loop stop at the wrong end tag.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("source")) {
                    m.source = xml.readElementText();
                } else if (xml.name() == QLatin1String("translation")) {
                    // The attribute has to be read before the text, as readElementText() moves the
                    // reader on to the end tag, where there are no attributes. A finished
                    // translation has no type attribute, which gives the empty string.
                    m.type = xml.attributes().value(QStringLiteral("type")).toString();
                    // A message with plural forms keeps its text in child elements. Without
                    // IncludeChildElements the reader would raise an error on them; with it their
                    // text is joined into this one entry.
                    m.translations << xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else {
                    // Comments and other children are passed over whole, so that the loop goes on
                    // with the next sibling and does not descend into them.
                    xml.skipCurrentElement();
                }
            }
            out.push_back(m);
        }
    }
    // atEnd() is also true after a parse error, so the loop above ends the same way for a complete
    // file and a broken one. This check tells the two apart.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return out;
}

// What is still to do in a translation file: unfinished or empty translations of live texts.
QStringList missingIn(const std::vector<Message>& messages) {
    QStringList missing;
    for (const Message& m : messages) {
        if (!m.live()) continue;
        // The isEmpty() test comes first because front() must not be called on an empty list, as
        // for a message without a translation element. A translation made of blanks counts as
        // empty.
        const bool empty = m.translations.isEmpty() || m.translations.front().trimmed().isEmpty();
        // The type alone is enough: a text marked unfinished is reported even when it already has
        // a translation, since that may be a suggestion nobody has confirmed.
        if (m.type == QLatin1String("unfinished") || empty) missing << m.key();
    }
    return missing;
}

// For "tr" this gives app/l10n/translations/tovra_tr.ts below the source directory.
QString tsPath(const char* language) {
    return kTranslations + QStringLiteral("/tovra_%1.ts").arg(QString::fromLatin1(language));
}

TEST(TranslationsTest, EveryTextIsTranslatedInBothLanguages) {
    // One set per language, in the order of kLanguages. Being sets, they ignore the order of the
    // messages and repeated keys.
    QSet<QString> keys[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kLanguages[i]);
        const auto messages = readTs(tsPath(kLanguages[i]));
        // A file without messages has nothing missing either, so without this check it would pass
        // the next one.
        EXPECT_FALSE(messages.empty());
        const QStringList missing = missingIn(messages);
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
        for (const Message& m : messages)
            if (m.live()) keys[i].insert(m.key());
    }
    // A text that stands in one file alone has no counterpart to be reported as missing, so the
    // check above cannot see it. Comparing the keys does.
    EXPECT_EQ(keys[0], keys[1]) << "the Turkish and Russian files hold different texts";
}

// Gathers the texts of today's views and C++ sources into copies of the two files, as
// scripts/update-translations does: a text added without a translation shows up as unfinished here.
TEST(TranslationsTest, FilesHoldEveryTextOfTheViews) {
    const QString lupdate = QStringLiteral(TOVRA_LUPDATE);
    // On a developer's machine a missing tool skips the test, but where CI is "true" it fails, so
    // that the check cannot drop out of the automated runs unnoticed. FAIL and GTEST_SKIP both
    // leave the test here.
    if (!QFileInfo(lupdate).isExecutable()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "lupdate missing: " << lupdate.toStdString();
        GTEST_SKIP() << "lupdate missing (Debian package qt6-l10n-tools): " << lupdate.toStdString();
    }
    // lupdate rewrites the files it is given, so it works on copies and the source tree stays as
    // it is. The directory is removed with this object at the end of the test.
    QTemporaryDir dir;
    QStringList copies;
    for (const char* language : kLanguages) {
        const QString copy = dir.filePath(QStringLiteral("tovra_%1.ts").arg(QString::fromLatin1(language)));
        // QFile::copy does not overwrite an existing target and returns false instead; the new
        // directory holds none.
        ASSERT_TRUE(QFile::copy(tsPath(language), copy));
        copies << copy;
    }
    QProcess process;
    // The argument "app" below is a relative path and is resolved against this directory.
    process.setWorkingDirectory(kSourceDir);
    // The copies come last because -ts takes the files after it as its targets. With -no-obsolete,
    // entries whose text has gone from the sources are dropped. Translations already in the copies
    // are kept, and a newly found text is entered as unfinished.
    process.start(lupdate, QStringList{QStringLiteral("-silent"), QStringLiteral("-extensions"),
                                       QStringLiteral("qml,cpp,hpp"), QStringLiteral("-locations"),
                                       QStringLiteral("none"), QStringLiteral("-no-obsolete"),
                                       QStringLiteral("-source-language"), QStringLiteral("en"),
                                       QStringLiteral("app"), QStringLiteral("-ts")} +
                               copies);
    // The limit is in milliseconds, so two minutes. The call also returns false when the program
    // could not be started, so the exit code below is read after a real run.
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kLanguages[i]);
        // copies was filled in the order of kLanguages, so the index picks the file that the trace
        // names.
        const QStringList missing = missingIn(readTs(copies[i]));
        EXPECT_TRUE(missing.isEmpty()) << "run scripts/update-translations and translate:\n"
                                       << missing.join(QLatin1Char('\n')).toStdString();
    }
}

// The texts whose wording is fixed in all three languages, read from the translations compiled
// into the library. This is the one place that pins wording; the other tests check which text a
// rule picks and that it goes through the translators.
TEST(TranslationsTest, CompiledTranslationsHoldTheAgreedTexts) {
    tovra::test::qtApp();
    // The two translations are UTF-8 and are decoded when compared. There is no column for
    // English, because the source text is the English wording.
    struct Case {
        const char* context;
        const char* source;
        const char* tr;
        const char* ru;
    };
    // Lookups need the exact context and source. "Connect" is "Подключить" in TrayTexts but
    // "Подключиться" in HomeStateRow, and "Connecting…" with the ellipsis character is a different
    // source from "Connecting..." with three dots. Placeholders such as %1 are compared as they
    // stand, before any value is filled in.
    const Case cases[] = {
        {"MainShell", "Home", "Ana Sayfa", "Главная"},
        {"MainShell", "Servers", "Sunucular", "Серверы"},
        {"MainShell", "Account", "Hesap", "Аккаунт"},
        {"MainShell", "Settings", "Ayarlar", "Настройки"},
        {"NotFoundPage", "Page Not Found", "Sayfa Bulunamadı", "Страница не найдена"},
        {"NotFoundPage", "page not found", "sayfa bulunamadı", "страница не найдена"},
        {"NotFoundPage", "Home", "Ana Sayfa", "Главная"},
        // The C++ tables: the tray menu, the home screen's states, the connection and sign-in
        // errors (the device-limit sentence once, for both), the desktop notifications, the
        // automatic server, the sign-in and sign-up forms' validators.
        {"TrayTexts", "Connected", "Bağlı", "Подключено"},
        {"TrayTexts", "Disconnected", "Bağlı değil", "Отключено"},
        {"TrayTexts", "Connecting…", "Bağlanıyor…", "Подключение…"},
        {"TrayTexts", "Connect", "Bağlan", "Подключить"},
        {"TrayTexts", "Disconnect", "Bağlantıyı Kes", "Отключить"},
        {"TrayTexts", "Show Window", "Pencereyi Göster", "Показать окно"},
        {"TrayTexts", "Quit", "Çıkış", "Выход"},
        {"HomeStateRow", "Connecting...", "Bağlanıyor...", "Подключение..."},
        {"HomeStateRow", "Reconnecting...", "Yeniden Bağlanıyor...", "Переподключение..."},
        {"HomeStateRow", "Disconnecting...", "Bağlantı Kesiliyor...", "Отключение..."},
        {"HomeStateRow", "Connection Error", "Bağlantı Hatası", "Ошибка подключения"},
        {"HomeStateRow", "VPN Not Connected", "VPN Bağlı Değil", "VPN отключён"},
        {"HomeStateRow", "Connect", "Bağlan", "Подключиться"},
        {"HomeStateRow", "Not Connected", "Bağlı Değil", "Не подключено"},
        {"HomeStateRow", "VPN Connected", "VPN Bağlı", "VPN подключён"},
        {"HomeStateRow", "Disconnect", "Bağlantı Kes", "Отключиться"},
        {"HomeStateRow", "Protected", "Korumalı", "Защищено"},
        {"HomeStateRow", "Reconnect", "Yeniden Bağlan", "Переподключиться"},
        {"HomeStateRow", "Retry", "Tekrar Dene", "Повторить"},
        {"ConnectionErrors", "Your subscription is not active on this device",
         "Aboneliğiniz bu cihazda aktif değil", "Ваша подписка не активна на этом устройстве"},
        {"ConnectionErrors", "No subscription found", "Abonelik bulunamadı", "Подписка не найдена"},
        {"ConnectionErrors", "Couldn't load your subscription", "Abonelik yüklenemedi",
         "Не удалось загрузить подписку"},
        {"ConnectionErrors", "No server selected", "Sunucu seçilmedi", "Сервер не выбран"},
        {"ConnectionErrors", "VPN permission denied", "VPN izni reddedildi", "Разрешение на VPN отклонено"},
        {"ConnectionErrors", "Couldn't connect", "Bağlanılamadı", "Не удалось подключиться"},
        {"ConnectionErrors", "VPN error", "VPN hatası", "Ошибка VPN"},
        {"ConnectionErrors", "Server error", "Sunucu hatası", "Ошибка сервера"},
        {"ConnectionErrors", "Network error", "Ağ hatası", "Ошибка сети"},
        {"ConnectionErrors", "Invalid response from server", "Sunucudan geçersiz yanıt",
         "Некорректный ответ сервера"},
        {"ConnectionNotices", "VPN connected", "VPN bağlandı", "VPN подключён"},
        {"ConnectionNotices", "Server: %1", "Sunucu: %1", "Сервер: %1"},
        {"ConnectionNotices", "VPN disconnected", "VPN bağlantısı kesildi", "VPN отключён"},
        {"ConnectionNotices", "You ended the connection.", "Bağlantıyı siz kestiniz.",
         "Вы разорвали подключение."},
        {"ConnectionNotices", "The connection was ended by the tunnel service.",
         "Bağlantı, tünel hizmeti tarafından sonlandırıldı.", "Подключение разорвано службой туннеля."},
        {"ConnectionNotices", "Connection Error", "Bağlantı Hatası", "Ошибка подключения"},
        {"ServerCard", "Connect to the fastest server", "En hızlı sunucuya bağlan",
         "Подключиться к самому быстрому серверу"},
        {"ServerCard", "Connect to the first server", "İlk sunucuya bağlan",
         "Подключиться к первому серверу"},
        {"ServerCard", "Connect to the server you chose", "Seçtiğiniz sunucuya bağlan",
         "Подключиться к выбранному серверу"},
        {"ServersScreen", "Test latency", "Gecikmeyi test et", "Проверить задержку"},
        {"ServersScreen", "Testing latency… %1 of %2", "Gecikme test ediliyor… %1 / %2",
         "Проверка задержки… %1 из %2"},
        {"ServerTile", "%1 ms", "%1 ms", "%1 мс"},
        {"AuthErrors", "Invalid email or password", "Geçersiz e-posta veya şifre",
         "Неверный email или пароль"},
        {"AuthErrors", "Your account has been suspended", "Hesabınız askıya alınmıştır",
         "Ваш аккаунт заблокирован"},
        {"AuthErrors", "Invalid verification code", "Geçersiz doğrulama kodu", "Неверный код подтверждения"},
        {"AuthErrors", "This email is already registered", "Bu e-posta adresi zaten kayıtlı",
         "Этот email уже зарегистрирован"},
        {"AuthErrors", "Please check the information you entered", "Girdiğiniz bilgileri kontrol edin",
         "Проверьте правильность введённых данных"},
        {"AuthErrors", "Something went wrong. Please try again.",
         "Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.",
         "Произошла непредвиденная ошибка. Повторите попытку."},
        {"AuthErrors",
         "Device limit reached. Remove a device from your account on the website to sign in here.",
         "Cihaz limitiniz doldu. Yeni bir cihaz için hesabınızdan (web sitesi) bir cihazı kaldırın.",
         "Достигнут лимит устройств. Удалите устройство в личном кабинете на сайте, чтобы войти здесь."},
        {"AuthErrors",
         "The system keyring could not be used, so you have been signed out. Unlock the keyring and sign in "
         "again.",
         "Sistem anahtarlığına erişilemediği için oturumunuz kapatıldı. Anahtarlığın kilidini açıp tekrar "
         "giriş yapın.",
         "Не удалось обратиться к системному хранилищу паролей, поэтому вы вышли из аккаунта. Разблокируйте "
         "хранилище и войдите снова."},
        {"AuthErrors", "Sign in failed.", "Giriş başarısız.", "Не удалось войти."},
        {"ServerCatalogue", "Automatic Server", "Otomatik Sunucu", "Автоматический сервер"},
        {"AuthForm", "Email is required", "E-posta gerekli", "Введите адрес электронной почты"},
        {"AuthForm", "Enter a valid email address", "Geçerli bir e-posta girin",
         "Введите корректный адрес электронной почты"},
        {"AuthForm", "Password is required", "Şifre gerekli", "Введите пароль"},
        {"AuthForm", "At least 6 characters", "En az 6 karakter", "Минимум 6 символов"},
        {"AuthForm", "At least 8 characters, incl. upper, lower, and a digit",
         "En az 8 karakter; büyük harf, küçük harf ve rakam içermeli",
         "Минимум 8 символов, включая заглавные и строчные буквы, а также цифру"},
        {"AuthForm", "Full name is required", "Ad Soyad gerekli", "Введите полное имя"},
        {"AuthForm", "Enter at least 2 characters", "En az 2 karakter girin", "Введите не менее 2 символов"},
    };
    // The translators are asked directly and never installed, so the result does not depend on the
    // language the application currently uses, and both can be queried side by side.
    QTranslator turkish;
    QTranslator russian;
    // The test stops here if a catalogue cannot be loaded; otherwise every row of the table would
    // fail for that one reason.
    ASSERT_TRUE(turkish.load(QStringLiteral(":/i18n/tovra_tr.qm")));
    ASSERT_TRUE(russian.load(QStringLiteral(":/i18n/tovra_ru.qm")));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.context) + " / " + c.source);
        // translate() on a translator returns an empty string for a text it does not hold, not the
        // source, so a missing entry fails here instead of passing as English.
        EXPECT_EQ(turkish.translate(c.context, c.source), QString::fromUtf8(c.tr));
        EXPECT_EQ(russian.translate(c.context, c.source), QString::fromUtf8(c.ru));
    }
}

}  // namespace
