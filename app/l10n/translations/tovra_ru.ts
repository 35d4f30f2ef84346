<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>AccountScreen</name>
    <message>
        <source>Account</source>
        <translation>Аккаунт</translation>
    </message>
    <message>
        <source>Couldn&apos;t open the link.</source>
        <translation>Не удалось открыть ссылку.</translation>
    </message>
    <message>
        <source>Upgrade Plan</source>
        <translation>Улучшить план</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>Изменить пароль</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>Обновление</translation>
    </message>
</context>
<context>
    <name>AnnouncementCard</name>
    <message>
        <source>Announcement</source>
        <translation>Объявление</translation>
    </message>
</context>
<context>
    <name>AuthErrors</name>
    <message>
        <source>Invalid email or password</source>
        <translation>Неверный email или пароль</translation>
    </message>
    <message>
        <source>Your account has been suspended</source>
        <translation>Ваш аккаунт заблокирован</translation>
    </message>
    <message>
        <source>Invalid verification code</source>
        <translation>Неверный код подтверждения</translation>
    </message>
    <message>
        <source>This email is already registered</source>
        <translation>Этот email уже зарегистрирован</translation>
    </message>
    <message>
        <source>Please check the information you entered</source>
        <translation>Проверьте правильность введённых данных</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>Произошла непредвиденная ошибка. Повторите попытку.</translation>
    </message>
    <message>
        <source>Device limit reached. Remove a device from your account on the website to sign in here.</source>
        <translation>Достигнут лимит устройств. Удалите устройство в личном кабинете на сайте, чтобы войти здесь.</translation>
    </message>
    <message>
        <source>The system keyring could not be used, so you have been signed out. Unlock the keyring and sign in again.</source>
        <translation>Не удалось обратиться к системному хранилищу паролей, поэтому вы вышли из аккаунта. Разблокируйте хранилище и войдите снова.</translation>
    </message>
    <message>
        <source>Sign in failed.</source>
        <translation>Не удалось войти.</translation>
    </message>
</context>
<context>
    <name>AuthField</name>
    <message>
        <source>Show password</source>
        <translation>Показать пароль</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>Скрыть пароль</translation>
    </message>
</context>
<context>
    <name>AuthForm</name>
    <message>
        <source>Email is required</source>
        <translation>Введите адрес электронной почты</translation>
    </message>
    <message>
        <source>Enter a valid email address</source>
        <translation>Введите корректный адрес электронной почты</translation>
    </message>
    <message>
        <source>Password is required</source>
        <translation>Введите пароль</translation>
    </message>
    <message>
        <source>At least 6 characters</source>
        <translation>Минимум 6 символов</translation>
    </message>
    <message>
        <source>At least 8 characters, incl. upper, lower, and a digit</source>
        <translation>Минимум 8 символов, включая заглавные и строчные буквы, а также цифру</translation>
    </message>
    <message>
        <source>Full name is required</source>
        <translation>Введите полное имя</translation>
    </message>
    <message>
        <source>Enter at least 2 characters</source>
        <translation>Введите не менее 2 символов</translation>
    </message>
</context>
<context>
    <name>BandwidthCard</name>
    <message>
        <source>Bandwidth</source>
        <translation>Трафик</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Безлимитный</translation>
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
        <translation>Ваша подписка не активна на этом устройстве</translation>
    </message>
    <message>
        <source>No subscription found</source>
        <translation>Подписка не найдена</translation>
    </message>
    <message>
        <source>Couldn&apos;t load your subscription</source>
        <translation>Не удалось загрузить подписку</translation>
    </message>
    <message>
        <source>No server selected</source>
        <translation>Сервер не выбран</translation>
    </message>
    <message>
        <source>VPN permission denied</source>
        <translation>Разрешение на VPN отклонено</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect</source>
        <translation>Не удалось подключиться</translation>
    </message>
    <message>
        <source>VPN error</source>
        <translation>Ошибка VPN</translation>
    </message>
    <message>
        <source>Server error</source>
        <translation>Ошибка сервера</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Ошибка сети</translation>
    </message>
    <message>
        <source>Invalid response from server</source>
        <translation>Некорректный ответ сервера</translation>
    </message>
</context>
<context>
    <name>ConnectionNotices</name>
    <message>
        <source>VPN connected</source>
        <translation>VPN подключён</translation>
    </message>
    <message>
        <source>Server: %1</source>
        <translation>Сервер: %1</translation>
    </message>
    <message>
        <source>VPN disconnected</source>
        <translation>VPN отключён</translation>
    </message>
    <message>
        <source>You ended the connection.</source>
        <translation>Вы разорвали подключение.</translation>
    </message>
    <message>
        <source>The connection was ended by the tunnel service.</source>
        <translation>Подключение разорвано службой туннеля.</translation>
    </message>
    <message>
        <source>Connection Error</source>
        <translation>Ошибка подключения</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Dismiss</source>
        <translation>Закрыть</translation>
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
        <translation>Уведомления</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Отправлено</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Получено</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Длительность</translation>
    </message>
</context>
<context>
    <name>HomeStateRow</name>
    <message>
        <source>Connecting...</source>
        <translation>Подключение...</translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation>Переподключение...</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Отключение...</translation>
    </message>
    <message>
        <source>Connection Error</source>
        <translation>Ошибка подключения</translation>
    </message>
    <message>
        <source>VPN Not Connected</source>
        <translation>VPN отключён</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Подключиться</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation>Не подключено</translation>
    </message>
    <message>
        <source>VPN Connected</source>
        <translation>VPN подключён</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Отключиться</translation>
    </message>
    <message>
        <source>Protected</source>
        <translation>Защищено</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Переподключиться</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Повторить</translation>
    </message>
</context>
<context>
    <name>LanguageMenu</name>
    <message>
        <source>Language: %1</source>
        <translation>Язык: %1</translation>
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
    <name>LogoutDialog</name>
    <message>
        <source>Dismiss</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>Are you sure you want to log out of your account?</source>
        <translation>Вы уверены, что хотите выйти из аккаунта?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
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
    <name>PlanCard</name>
    <message>
        <source>Active</source>
        <translation>Активна</translation>
    </message>
    <message>
        <source>Inactive</source>
        <translation>Неактивна</translation>
    </message>
    <message>
        <source>Free Plan</source>
        <translation>Бесплатный план</translation>
    </message>
    <message>
        <source>End Date</source>
        <translation>Дата окончания</translation>
    </message>
</context>
<context>
    <name>ProfileHeader</name>
    <message>
        <source>User</source>
        <translation>Пользователь</translation>
    </message>
</context>
<context>
    <name>QuitButton</name>
    <message>
        <source>Quit TovraVPN</source>
        <translation>Выйти из TovraVPN</translation>
    </message>
</context>
<context>
    <name>ServerCard</name>
    <message>
        <source>Connected</source>
        <translation>Подключено</translation>
    </message>
    <message>
        <source>Connect to the fastest server</source>
        <translation>Подключиться к самому быстрому серверу</translation>
    </message>
    <message>
        <source>Connect to the server you chose</source>
        <translation>Подключиться к выбранному серверу</translation>
    </message>
    <message>
        <source>Connect to the first server</source>
        <translation>Подключиться к первому серверу</translation>
    </message>
</context>
<context>
    <name>ServerCatalogue</name>
    <message>
        <source>Automatic Server</source>
        <translation>Автоматический сервер</translation>
    </message>
</context>
<context>
    <name>ServerTile</name>
    <message>
        <source>%1, selected</source>
        <translation>%1, выбран</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 мс</translation>
    </message>
    <message>
        <source>%1, no answer</source>
        <translation>%1, нет ответа</translation>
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
    <message>
        <source>Stop test</source>
        <translation>Остановить проверку</translation>
    </message>
    <message>
        <source>Test latency</source>
        <translation>Проверить задержку</translation>
    </message>
    <message>
        <source>Testing latency… %1 of %2</source>
        <translation>Проверка задержки… %1 из %2</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Оформление</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Тема</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Тёмная</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Светлая</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Системная</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Уведомления</translation>
    </message>
    <message>
        <source>Connection status notifications</source>
        <translation>Уведомления о статусе подключения</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Конфиденциальность</translation>
    </message>
    <message>
        <source>Ad Blocking</source>
        <translation>Блокировка рекламы</translation>
    </message>
    <message>
        <source>Block ads and trackers while connected</source>
        <translation>Блокирует рекламу и трекеры при подключении</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О приложении</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Версия</translation>
    </message>
    <message>
        <source>Rate the App</source>
        <translation>Оценить приложение</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Политика конфиденциальности</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>Условия использования</translation>
    </message>
    <message>
        <source>Quit TovraVPN</source>
        <translation>Выйти из TovraVPN</translation>
    </message>
    <message>
        <source>Disconnects and closes the program. Closing the window only minimises it.</source>
        <translation>Отключает VPN и закрывает программу. Закрытие окна лишь сворачивает его.</translation>
    </message>
</context>
<context>
    <name>SignInScreen</name>
    <message>
        <source>Sign In</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>Couldn&apos;t open the link.</source>
        <translation>Не удалось открыть ссылку.</translation>
    </message>
    <message>
        <source>Sign-in failed</source>
        <translation>Ошибка входа</translation>
    </message>
    <message>
        <source>Sign in failed.</source>
        <translation>Не удалось войти.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Понятно</translation>
    </message>
    <message>
        <source>Connect to the secure internet</source>
        <translation>Подключение к безопасному интернету</translation>
    </message>
    <message>
        <source>Your email address</source>
        <translation>Ваш адрес электронной почты</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Код подтверждения</translation>
    </message>
    <message>
        <source>Forgot Password</source>
        <translation>Забыли пароль?</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Подтвердить</translation>
    </message>
    <message>
        <source>Don&apos;t have an account? </source>
        <translation>Нет аккаунта? </translation>
    </message>
    <message>
        <source>Create Account</source>
        <translation>Создать аккаунт</translation>
    </message>
    <message>
        <source>Signed out</source>
        <translation>Вы вышли из аккаунта</translation>
    </message>
</context>
<context>
    <name>SignUpScreen</name>
    <message>
        <source>Create Account</source>
        <translation>Создать аккаунт</translation>
    </message>
    <message>
        <source>Sign-up failed</source>
        <translation>Ошибка регистрации</translation>
    </message>
    <message>
        <source>Registration failed.</source>
        <translation>Не удалось зарегистрироваться.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Понятно</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>Полное имя</translation>
    </message>
    <message>
        <source>Your email address</source>
        <translation>Ваш адрес электронной почты</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Have a referral code?</source>
        <translation>Есть реферальный код?</translation>
    </message>
    <message>
        <source>Referral code</source>
        <translation>Реферальный код</translation>
    </message>
    <message>
        <source>Already have an account? </source>
        <translation>Уже есть аккаунт? </translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>Войти</translation>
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
        <translation>Сервер</translation>
    </message>
</context>
<context>
    <name>TrayTexts</name>
    <message>
        <source>Connected</source>
        <translation>Подключено</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Отключено</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Подключение…</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Подключить</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Отключить</translation>
    </message>
    <message>
        <source>Show Window</source>
        <translation>Показать окно</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Выход</translation>
    </message>
</context>
</TS>
