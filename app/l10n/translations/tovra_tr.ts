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
    <name>ServerTile</name>
    <message>
        <source>%1, selected</source>
        <translation>%1, seçili</translation>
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
</TS>
