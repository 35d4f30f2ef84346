<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR" sourcelanguage="en">
<context>
    <name>AccountScreen</name>
    <message>
        <source>Account</source>
        <translation>Hesap</translation>
    </message>
    <message>
        <source>Couldn&apos;t open the link.</source>
        <translation>Bağlantı açılamadı.</translation>
    </message>
    <message>
        <source>Upgrade Plan</source>
        <translation>Planı Yükselt</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>Şifre Değiştir</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>Çıkış Yap</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>Yenileniyor</translation>
    </message>
</context>
<context>
    <name>AnnouncementCard</name>
    <message>
        <source>Announcement</source>
        <translation>Duyuru</translation>
    </message>
</context>
<context>
    <name>AuthErrors</name>
    <message>
        <source>Invalid email or password</source>
        <translation>Geçersiz e-posta veya şifre</translation>
    </message>
    <message>
        <source>Your account has been suspended</source>
        <translation>Hesabınız askıya alınmıştır</translation>
    </message>
    <message>
        <source>Invalid verification code</source>
        <translation>Geçersiz doğrulama kodu</translation>
    </message>
    <message>
        <source>This email is already registered</source>
        <translation>Bu e-posta adresi zaten kayıtlı</translation>
    </message>
    <message>
        <source>Please check the information you entered</source>
        <translation>Girdiğiniz bilgileri kontrol edin</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.</translation>
    </message>
    <message>
        <source>Device limit reached. Remove a device from your account on the website to sign in here.</source>
        <translation>Cihaz limitiniz doldu. Yeni bir cihaz için hesabınızdan (web sitesi) bir cihazı kaldırın.</translation>
    </message>
    <message>
        <source>The system keyring could not be used, so you have been signed out. Unlock the keyring and sign in again.</source>
        <translation>Sistem anahtarlığına erişilemediği için oturumunuz kapatıldı. Anahtarlığın kilidini açıp tekrar giriş yapın.</translation>
    </message>
    <message>
        <source>Sign in failed.</source>
        <translation>Giriş başarısız.</translation>
    </message>
</context>
<context>
    <name>AuthField</name>
    <message>
        <source>Show password</source>
        <translation>Şifreyi göster</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>Şifreyi gizle</translation>
    </message>
</context>
<context>
    <name>AuthForm</name>
    <message>
        <source>Email is required</source>
        <translation>E-posta gerekli</translation>
    </message>
    <message>
        <source>Enter a valid email address</source>
        <translation>Geçerli bir e-posta girin</translation>
    </message>
    <message>
        <source>Password is required</source>
        <translation>Şifre gerekli</translation>
    </message>
    <message>
        <source>At least 6 characters</source>
        <translation>En az 6 karakter</translation>
    </message>
    <message>
        <source>At least 8 characters, incl. upper, lower, and a digit</source>
        <translation>En az 8 karakter; büyük harf, küçük harf ve rakam içermeli</translation>
    </message>
    <message>
        <source>Full name is required</source>
        <translation>Ad Soyad gerekli</translation>
    </message>
    <message>
        <source>Enter at least 2 characters</source>
        <translation>En az 2 karakter girin</translation>
    </message>
</context>
<context>
    <name>BandwidthCard</name>
    <message>
        <source>Bandwidth</source>
        <translation>Bant Genişliği</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Sınırsız</translation>
    </message>
</context>
<context>
    <name>BrandLogo</name>
    <message>
        <source>TovraVPN</source>
        <translation>TovraVPN</translation>
    </message>
</context>
<context>
    <name>ConnectionErrors</name>
    <message>
        <source>Your subscription is not active on this device</source>
        <translation>Aboneliğiniz bu cihazda aktif değil</translation>
    </message>
    <message>
        <source>No subscription found</source>
        <translation>Abonelik bulunamadı</translation>
    </message>
    <message>
        <source>Couldn&apos;t load your subscription</source>
        <translation>Abonelik yüklenemedi</translation>
    </message>
    <message>
        <source>No server selected</source>
        <translation>Sunucu seçilmedi</translation>
    </message>
    <message>
        <source>VPN permission denied</source>
        <translation>VPN izni reddedildi</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect</source>
        <translation>Bağlanılamadı</translation>
    </message>
    <message>
        <source>VPN error</source>
        <translation>VPN hatası</translation>
    </message>
    <message>
        <source>Server error</source>
        <translation>Sunucu hatası</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Ağ hatası</translation>
    </message>
    <message>
        <source>Invalid response from server</source>
        <translation>Sunucudan geçersiz yanıt</translation>
    </message>
</context>
<context>
    <name>ConnectionNotices</name>
    <message>
        <source>VPN connected</source>
        <translation>VPN bağlandı</translation>
    </message>
    <message>
        <source>Server: %1</source>
        <translation>Sunucu: %1</translation>
    </message>
    <message>
        <source>VPN disconnected</source>
        <translation>VPN bağlantısı kesildi</translation>
    </message>
    <message>
        <source>You ended the connection.</source>
        <translation>Bağlantıyı siz kestiniz.</translation>
    </message>
    <message>
        <source>The connection was ended by the tunnel service.</source>
        <translation>Bağlantı, tünel hizmeti tarafından sonlandırıldı.</translation>
    </message>
    <message>
        <source>Connection Error</source>
        <translation>Bağlantı Hatası</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Dismiss</source>
        <translation>Kapat</translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>TovraVPN</source>
        <translation>TovraVPN</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Bildirimler</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Yükleme</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>İndirme</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Süre</translation>
    </message>
</context>
<context>
    <name>HomeStateRow</name>
    <message>
        <source>Connecting...</source>
        <translation>Bağlanıyor...</translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation>Yeniden Bağlanıyor...</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Bağlantı Kesiliyor...</translation>
    </message>
    <message>
        <source>Connection Error</source>
        <translation>Bağlantı Hatası</translation>
    </message>
    <message>
        <source>VPN Not Connected</source>
        <translation>VPN Bağlı Değil</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Bağlan</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation>Bağlı Değil</translation>
    </message>
    <message>
        <source>VPN Connected</source>
        <translation>VPN Bağlı</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Bağlantı Kes</translation>
    </message>
    <message>
        <source>Protected</source>
        <translation>Korumalı</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Yeniden Bağlan</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Tekrar Dene</translation>
    </message>
</context>
<context>
    <name>LanguageMenu</name>
    <message>
        <source>Language: %1</source>
        <translation>Dil: %1</translation>
    </message>
</context>
<context>
    <name>LoadingDots</name>
    <message>
        <source>Loading</source>
        <translation>Yükleniyor</translation>
    </message>
</context>
<context>
    <name>LogoutDialog</name>
    <message>
        <source>Dismiss</source>
        <translation>Kapat</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>Çıkış Yap</translation>
    </message>
    <message>
        <source>Are you sure you want to log out of your account?</source>
        <translation>Hesabınızdan çıkış yapmak istediğinize emin misiniz?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
</context>
<context>
    <name>MainShell</name>
    <message>
        <source>Home</source>
        <translation>Ana Sayfa</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>Sunucular</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Hesap</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ayarlar</translation>
    </message>
</context>
<context>
    <name>NotFoundPage</name>
    <message>
        <source>Page Not Found</source>
        <translation>Sayfa Bulunamadı</translation>
    </message>
    <message>
        <source>page not found</source>
        <translation>sayfa bulunamadı</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Ana Sayfa</translation>
    </message>
</context>
<context>
    <name>PlanCard</name>
    <message>
        <source>Active</source>
        <translation>Aktif</translation>
    </message>
    <message>
        <source>Inactive</source>
        <translation>Pasif</translation>
    </message>
    <message>
        <source>Free Plan</source>
        <translation>Ücretsiz Plan</translation>
    </message>
    <message>
        <source>End Date</source>
        <translation>Bitiş Tarihi</translation>
    </message>
</context>
<context>
    <name>ProfileHeader</name>
    <message>
        <source>User</source>
        <translation>Kullanıcı</translation>
    </message>
</context>
<context>
    <name>QuitButton</name>
    <message>
        <source>Quit TovraVPN</source>
        <translation>TovraVPN’den Çık</translation>
    </message>
</context>
<context>
    <name>ServerCard</name>
    <message>
        <source>Connected</source>
        <translation>Bağlı</translation>
    </message>
    <message>
        <source>Connect to the fastest server</source>
        <translation>En hızlı sunucuya bağlan</translation>
    </message>
    <message>
        <source>Connect to the server you chose</source>
        <translation>Seçtiğiniz sunucuya bağlan</translation>
    </message>
    <message>
        <source>Connect to the first server</source>
        <translation>İlk sunucuya bağlan</translation>
    </message>
</context>
<context>
    <name>ServerCatalogue</name>
    <message>
        <source>Automatic Server</source>
        <translation>Otomatik Sunucu</translation>
    </message>
</context>
<context>
    <name>ServerTile</name>
    <message>
        <source>%1, selected</source>
        <translation>%1, seçili</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1, no answer</source>
        <translation>%1, yanıt yok</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>ServersScreen</name>
    <message>
        <source>Servers</source>
        <translation>Sunucular</translation>
    </message>
    <message>
        <source>All Servers (%1)</source>
        <translation>Tüm Sunucular (%1)</translation>
    </message>
    <message>
        <source>Search by country or city...</source>
        <translation>Ülke veya şehir ara...</translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation>Aramayı temizle</translation>
    </message>
    <message>
        <source>No results found</source>
        <translation>Sonuç bulunamadı</translation>
    </message>
    <message>
        <source>Loading servers...</source>
        <translation>Sunucular yükleniyor...</translation>
    </message>
    <message>
        <source>Stop test</source>
        <translation>Testi durdur</translation>
    </message>
    <message>
        <source>Test latency</source>
        <translation>Gecikmeyi test et</translation>
    </message>
    <message>
        <source>Testing latency… %1 of %2</source>
        <translation>Gecikme test ediliyor… %1 / %2</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Settings</source>
        <translation>Ayarlar</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Görünüm</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Koyu</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Açık</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistem</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Dil</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Bildirimler</translation>
    </message>
    <message>
        <source>Connection status notifications</source>
        <translation>Bağlantı durum bildirimleri</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Gizlilik</translation>
    </message>
    <message>
        <source>Ad Blocking</source>
        <translation>Reklam Engelleme</translation>
    </message>
    <message>
        <source>Block ads and trackers while connected</source>
        <translation>Bağlıyken reklam ve izleyicileri engeller</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Hakkında</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Sürüm</translation>
    </message>
    <message>
        <source>Rate the App</source>
        <translation>Uygulamayı Puanla</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Gizlilik Politikası</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>Kullanım Koşulları</translation>
    </message>
    <message>
        <source>Quit TovraVPN</source>
        <translation>TovraVPN’den Çık</translation>
    </message>
    <message>
        <source>Disconnects and closes the program. Closing the window only minimises it.</source>
        <translation>Bağlantıyı keser ve programı kapatır. Pencereyi kapatmak onu yalnızca simge durumuna küçültür.</translation>
    </message>
</context>
<context>
    <name>SignInScreen</name>
    <message>
        <source>Sign In</source>
        <translation>Giriş Yap</translation>
    </message>
    <message>
        <source>Couldn&apos;t open the link.</source>
        <translation>Bağlantı açılamadı.</translation>
    </message>
    <message>
        <source>Sign-in failed</source>
        <translation>Giriş başarısız</translation>
    </message>
    <message>
        <source>Sign in failed.</source>
        <translation>Giriş başarısız.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>Connect to the secure internet</source>
        <translation>Güvenli internete bağlanın</translation>
    </message>
    <message>
        <source>Your email address</source>
        <translation>E-posta adresiniz</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Şifre</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Doğrulama kodu</translation>
    </message>
    <message>
        <source>Forgot Password</source>
        <translation>Şifremi Unuttum</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Doğrula</translation>
    </message>
    <message>
        <source>Don&apos;t have an account? </source>
        <translation>Hesabınız yok mu? </translation>
    </message>
    <message>
        <source>Create Account</source>
        <translation>Hesap Oluştur</translation>
    </message>
    <message>
        <source>Signed out</source>
        <translation>Oturum kapatıldı</translation>
    </message>
</context>
<context>
    <name>SignUpScreen</name>
    <message>
        <source>Create Account</source>
        <translation>Hesap Oluştur</translation>
    </message>
    <message>
        <source>Sign-up failed</source>
        <translation>Kayıt başarısız</translation>
    </message>
    <message>
        <source>Registration failed.</source>
        <translation>Kayıt başarısız.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>Ad Soyad</translation>
    </message>
    <message>
        <source>Your email address</source>
        <translation>E-posta adresiniz</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Şifre</translation>
    </message>
    <message>
        <source>Have a referral code?</source>
        <translation>Referans kodunuz var mı?</translation>
    </message>
    <message>
        <source>Referral code</source>
        <translation>Referans kodu</translation>
    </message>
    <message>
        <source>Already have an account? </source>
        <translation>Zaten bir hesabınız var mı? </translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>Giriş Yap</translation>
    </message>
</context>
<context>
    <name>SplashScreen</name>
    <message>
        <source>TovraVPN</source>
        <translation>TovraVPN</translation>
    </message>
</context>
<context>
    <name>StatusCard</name>
    <message>
        <source>Server</source>
        <translation>Sunucu</translation>
    </message>
</context>
<context>
    <name>TrayTexts</name>
    <message>
        <source>Connected</source>
        <translation>Bağlı</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Bağlı değil</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Bağlanıyor…</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Bağlan</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Bağlantıyı Kes</translation>
    </message>
    <message>
        <source>Show Window</source>
        <translation>Pencereyi Göster</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Çıkış</translation>
    </message>
</context>
</TS>
