<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>AccountScreen</name>
    <message>
        <source>Account</source>
        <translation>Аккаунт</translation>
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
        <translation>Главная</translation>
    </message>
</context>
<context>
    <name>LoadingDots</name>
    <message>
        <source>Loading</source>
        <translation>Загрузка</translation>
    </message>
</context>
<context>
    <name>MainShell</name>
    <message>
        <source>Home</source>
        <translation>Главная</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>Серверы</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Аккаунт</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
</context>
<context>
    <name>NotFoundPage</name>
    <message>
        <source>Page Not Found</source>
        <translation>Страница не найдена</translation>
    </message>
    <message>
        <source>page not found</source>
        <translation>страница не найдена</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Главная</translation>
    </message>
</context>
<context>
    <name>ServerTile</name>
    <message>
        <source>%1, selected</source>
        <translation>%1, выбран</translation>
    </message>
</context>
<context>
    <name>ServersScreen</name>
    <message>
        <source>Servers</source>
        <translation>Серверы</translation>
    </message>
    <message>
        <source>All Servers (%1)</source>
        <translation>Все серверы (%1)</translation>
    </message>
    <message>
        <source>Search by country or city...</source>
        <translation>Поиск по стране или городу...</translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation>Очистить поиск</translation>
    </message>
    <message>
        <source>No results found</source>
        <translation>Ничего не найдено</translation>
    </message>
    <message>
        <source>Loading servers...</source>
        <translation>Загрузка серверов...</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
</context>
<context>
    <name>SignInScreen</name>
    <message>
        <source>Sign In</source>
        <translation>Войти</translation>
    </message>
</context>
<context>
    <name>SignUpScreen</name>
    <message>
        <source>Create Account</source>
        <translation>Создать аккаунт</translation>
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
