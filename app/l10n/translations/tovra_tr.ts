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
    <name>HomeScreen</name>
    <message>
        <source>Home</source>
        <translation>Ana Sayfa</translation>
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
    <name>ServersScreen</name>
    <message>
        <source>Servers</source>
        <translation>Sunucular</translation>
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
</context>
<context>
    <name>SignInScreen</name>
    <message>
        <source>Sign In</source>
        <translation>Giriş Yap</translation>
    </message>
</context>
<context>
    <name>SignUpScreen</name>
    <message>
        <source>Create Account</source>
        <translation>Hesap Oluştur</translation>
    </message>
</context>
<context>
    <name>SplashScreen</name>
    <message>
        <source>TovraVPN</source>
        <translation>TovraVPN</translation>
    </message>
</context>
</TS>
