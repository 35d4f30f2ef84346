/*
 * Brings the program up in a fixed order and leaves one view standing in the host's window.
 * Bootstrap::run goes from error handlers and arguments to the native window, builds the
 * application context on a credential store, loads the settings, and only then makes the view
 * context, the notices and the root view. A failed window set-up or settings load is logged and
 * passed over; having no view at all makes run return 1. Later objects hold references to earlier
 * ones, so the order of creation and destruction matters.
 */
#include "shell/bootstrap.hpp"

#include "base/debug_log.hpp"
#include "base/guarded.hpp"
#include "platform/plugin_registry.hpp"
#include "platform/secure_store.hpp"
#include "platform/storage_exception.hpp"
#include "platform/window_manager.hpp"
#include "shell/leftover_tunnel.hpp"
#include "shell/uncaught_handler.hpp"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <exception>

namespace tovra::app {
namespace {

// Stands in when the host registered no credential store: every call fails as unreachable.
class MissingSecureStore final : public SecureStore {
public:
    // None of these bodies contains co_await or co_return, so they are plain functions: the
    // exception leaves the call itself, before any task exists. A caller needs the call, not just
    // the awaiting of its result, inside its try block.
    QCoro::Task<std::optional<QString>> read(QString) override {
        throw StorageException("no secure storage");
    }
    QCoro::Task<void> write(QString, QString) override { throw StorageException("no secure storage"); }
    QCoro::Task<void> remove(QString) override { throw StorageException("no secure storage"); }
};

}  // namespace

void applyWindowOptions(WindowManager& window) {
    window.ensureInitialized();
    window.waitUntilReadyToShow();
    window.setTitleBarStyle(WindowManager::TitleBarStyle::Normal);
    if (window.isFullScreen()) window.setFullScreen(false);
    if (window.isMaximized()) window.unmaximize();
    if (window.isMinimized()) window.restore();
    window.setSize(kWindowSize);
    window.center();
    window.setMinimumSize(kWindowSize);
    // With minimum and maximum both at 460 by 860 the window has one fixed size. Full screen,
    // maximised and minimised states are left first, so that the size is applied to a normal
    // window.
    window.setMaximumSize(kWindowSize);
    window.setTitle(QString::fromLatin1(kWindowTitle));
    // Stays on until TrayHost::quitSequence switches it off just before destroying the window.
    window.setPreventClose(true);
    if (window.isMinimized()) window.restore();
    window.show();
    window.focus();
}

Bootstrap::Bootstrap(HostContext host, BootstrapOptions options)
    : m_host(std::move(host)), m_options(std::move(options)) {}

Bootstrap::~Bootstrap() {
    // The views and the notices go first: they hold on to the controllers of the context.
    m_views.reset();
    // The notices also refer to m_notifier, which is a member and so is still alive here.
    m_notices.reset();
}

int Bootstrap::run() {
    installHandlers();
    // Has to run before the view context is made, because that is given m_options.views with the
    // start location in it.
    applyArguments();
    prepareWindow();

    SecureStore* secure =
        m_host.plugins ? m_host.plugins->get<SecureStore>(PluginRegistry::kSecureStorage) : nullptr;
    if (!secure) {
        DebugLog::write(QStringLiteral("[platform] no secure storage plug-in; credentials cannot be kept"));
        // The member is declared before m_context, so it is destroyed after the context that was
        // given a reference to it.
        m_fallbackSecure = std::make_unique<MissingSecureStore>();
        secure = m_fallbackSecure.get();
    }
    m_context = std::make_unique<AppContext>(*secure, m_options.app);
    m_context->setPlugins(m_host.plugins);
    openStorage();
    if (m_host.engine) {
        m_views = std::make_unique<ViewContext>(*m_context, *m_host.engine, m_options.views);
        m_views->startup().watchWindow(m_host.window);
    }
    if (m_options.notifier) m_notifier = m_options.notifier();
    if (m_notifier)
        m_notices =
            std::make_unique<ConnectionNotices>(m_context->connection(), m_context->settings(), *m_notifier);
    DebugLog::write(QStringLiteral("[bootstrap] objects created"));

    if (!startRootView()) return 1;
    // Not awaited: run can return while the service is still being asked, and a failure ends up in
    // the log through runGuarded.
    if (m_options.checkLeftoverTunnel)
        runGuarded(stopLeftoverTunnel(m_context->serviceClient(), m_context->connection()));
    return 0;
}

void Bootstrap::applyArguments() {
    // --route=PATH: the location to start at instead of the splash (the redirect rule still holds).
    static const QByteArray kRoute = QByteArrayLiteral("--route=");
    // The prefix is 8 bytes long, so "--route=/home" gives "/home". When the argument is repeated
    // the last one wins, and other arguments are skipped without a message.
    for (const QByteArray& arg : m_host.arguments) {
        if (!arg.startsWith(kRoute)) continue;
        const QString route = QString::fromUtf8(arg.mid(kRoute.size()));
        m_options.views.startLocation = route;
        DebugLog::write(QStringLiteral("[bootstrap] start route: ") + route);
    }
}

void Bootstrap::installHandlers() {
    installUncaughtHandler();
    if (m_host.engine) {
        // Where the module's own files are: the views find each other by "import Tovra".
        m_host.engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_host.engine->setOutputWarningsToStandardError(false);
        QObject::connect(m_host.engine, &QQmlEngine::warnings, m_host.engine,
                         [](const QList<QQmlError>& errors) {
                             for (const auto& e : errors)
                                 DebugLog::write(QStringLiteral("[view] ") + e.toString());
                         });
    }
}

namespace {

// The program's icon at every size drawn for it, for the title bar, the task bar and the window
// switcher.
QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
        icon.addFile(QStringLiteral(":/qt/qml/Tovra/assets/images/app_icon_%1.png").arg(size),
                     QSize(size, size));
    return icon;
}

}  // namespace

std::unique_ptr<DesktopNotifier> programNotifier() {
    // The icon file beside the application library (data/assets, in the build and in the
    // package); the themed icon of the installed package where that is missing.
    const QString file =
        QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets/images/app_icon_64.png");
    NotifierIdentity identity{QString::fromLatin1(kWindowTitle),
                              QFileInfo::exists(file) ? file : QStringLiteral("tovravpn"),
                              QStringLiteral("tovravpn")};
    return makeDesktopNotifier(std::move(identity), [](const QString& why) {
        DebugLog::write(QStringLiteral("[platform] desktop notification failed: ") + why);
    });
}

void Bootstrap::prepareWindow() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(programIcon());
    auto* window = m_host.plugins ? m_host.plugins->get<WindowManager>(PluginRegistry::kWindow) : nullptr;
    try {
        // Thrown inside the try on purpose: a missing plug-in takes the same path as a failing
        // one, which is a log line and a start-up that goes on.
        if (!window) throw std::runtime_error("no window plug-in");
        applyWindowOptions(*window);
        DebugLog::write(QStringLiteral("[bootstrap] window ready"));
    } catch (...) {
        DebugLog::write(QStringLiteral("[window] setup failed: ") + describeError(std::current_exception()));
    }
}

void Bootstrap::openStorage() {
    // The failure is caught inside the task: QCoro's waitFor does not come back from a task that
    // ends in an exception.
    auto init = [](SettingsStore& store) -> QCoro::Task<QString> {
        try {
            co_await store.init();
            co_return QString();
        } catch (...) {
            co_return describeError(std::current_exception());
        }
    };
    // Blocks until the store has finished, so the views made afterwards start with the settings
    // step behind them. QCoro waits in a nested event loop, so other events can be handled
    // meanwhile.
    const QString failure = QCoro::waitFor(init(m_context->settingsStore()));
    // Null, not empty, is the sign of success: an exception whose message is empty still yields a
    // non-null string and is logged.
    if (!failure.isNull()) DebugLog::write(QStringLiteral("[bootstrap] storage.init failed: ") + failure);
}

QQuickItem* Bootstrap::createView(const QUrl& url) {
    if (!m_host.engine || !m_host.window) return nullptr;
    QQmlComponent component(m_host.engine, url);
    if (component.isError()) {
        for (const auto& e : component.errors()) DebugLog::write(QStringLiteral("[view] ") + e.toString());
        return nullptr;
    }
    // Creation is split in two so that the item already has its parent in the window when
    // completeCreate evaluates the bindings and runs the completion handlers.
    QObject* object = component.beginCreate(m_host.engine->rootContext());
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        // Either creation failed and this is null, or the root object is not a visual item and
        // nobody else would delete it.
        delete object;
        for (const auto& e : component.errors()) DebugLog::write(QStringLiteral("[view] ") + e.toString());
        return nullptr;
    }
    item->setParentItem(m_host.window->contentItem());
    component.completeCreate();
    if (component.isError()) {
        for (const auto& e : component.errors()) DebugLog::write(QStringLiteral("[view] ") + e.toString());
        // setParentItem sets only the visual parent, not QObject ownership, so a half-made item
        // must be deleted here.
        delete item;
        return nullptr;
    }
    return item;
}

bool Bootstrap::startRootView() {
    m_root = createView(m_options.rootView);
    if (!m_root) {
        // The fatal-error view counts as success: run then returns 0 and the start-up continues
        // with it as m_root.
        m_root = createView(m_options.fatalView);
        if (!m_root) {
            DebugLog::write(QStringLiteral("[bootstrap] no view could be created"));
            return false;
        }
    }
    DebugLog::write(QStringLiteral("[bootstrap] root view started"));
    return true;
}

}  // namespace tovra::app
