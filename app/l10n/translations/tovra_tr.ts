<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR" sourcelanguage="en">
<context>
    <name>AccountScreen</name>
    <message>
        <source>Account</source>
        <translation>Hesap</translation>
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
    <name>BrandLogo</name>
    <message>
        <source>TovraVPN</source>
        <translation>TovraVPN</translation>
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
    <name>LoadingDots</name>
    <message>
        <source>Loading</source>
        <translation>Yükleniyor</translation>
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
    <name>ServerCard</name>
    <message>
        <source>Connected</source>
        <translation>Bağlı</translation>
    </message>
    <message>
        <source>Connect to the fastest server</source>
        <translation>En hızlı sunucuya bağlan</translation>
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
<context>
    <name>StatusCard</name>
    <message>
        <source>Server</source>
        <translation>Sunucu</translation>
    </message>
</context>
</TS>
