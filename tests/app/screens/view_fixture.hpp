#pragma once

// Views of the shared elements on the offscreen platform: the module's real Theme wired to an
// application context whose screen-info plug-in decides about reduced motion, a window drawn by
// the software renderer, and animation time that moves only when the test steps it.

#include "fake_plugins.hpp"
#include "memory_secure_store.hpp"
#include "qt_test_app.hpp"
#include "quick_app.hpp"
#include "screen_driver.hpp"
#include "shell/view_context.hpp"

#include "base/debug_log.hpp"
#include "platform/plugin_registry.hpp"
#include "shell/app_context.hpp"

#include <QAbstractAnimation>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tovra::test {

// Animation time that advances only in step().
class SteppedAnimationDriver final : public QAnimationDriver {
public:
    void step(int ms) {
        m_elapsed += ms;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

protected:
    // The animation system adds elapsed() to the time at which the driver started.
    void start() override {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};

// The context and plug-ins every view test of this program shares; made once, kept to the end.
struct ViewEnvironment {
    QTemporaryDir dir;
    MemorySecureStore secure;
    std::shared_ptr<FakeScreenInfo> screen = std::make_shared<FakeScreenInfo>();
    app::PluginRegistry plugins;
    std::unique_ptr<app::AppContext> context;
    SteppedAnimationDriver* driver = nullptr;

    static ViewEnvironment& get() {
        static auto* env = [] {
            quickApp();
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            app::DebugLog::setFilePath(QString());
            auto* e = new ViewEnvironment;
            app::AppOptions options;
            options.settingsPath = e->dir.filePath(QStringLiteral("settings.json"));
            options.tokenPath = e->dir.filePath(QStringLiteral("token"));
            e->context = std::make_unique<app::AppContext>(e->secure, options);
            e->plugins.add<app::ScreenInfo>(app::PluginRegistry::kScreenInfo, e->screen);
            e->context->setPlugins(&e->plugins);
            e->driver = new SteppedAnimationDriver;
            e->driver->install();
            return e;
        }();
        return *env;
    }

    // The program's URL opener: records what the views ask to open (registered on first use).
    static FakeUrlOpener& urlOpener() {
        static auto made = [] {
            auto opener = std::make_shared<FakeUrlOpener>();
            get().plugins.add<app::UrlOpener>(app::PluginRegistry::kUrlOpener, opener);
            return opener;
        }();
        return *made;
    }
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        env().screen->setReduceMotion(false);
        setTheme(QStringLiteral("dark"));
    }
    void TearDown() override {
        m_root.reset();
        m_window.reset();
        m_engine.reset();
        m_views.reset();
    }

    static ViewEnvironment& env() { return ViewEnvironment::get(); }

    static void setTheme(const QString& theme) {
        run(env().context->settings().updateSettings(QVariantMap{{QStringLiteral("theme"), theme}}));
    }

    // Creates the QML (which imports Tovra itself) in a window of `size`, shown and drawn.
    QQuickItem* show(const QByteArray& qml, QSize size) {
        auto* root = create(qml);
        if (!root) return nullptr;
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(size);
        root->setParentItem(m_window->contentItem());
        root->setSize(QSizeF(size));
        m_driver.setWindow(m_window.get());
        m_window->show();
        spinUntil([this] { return m_window->isExposed(); });
        return root;
    }

    // Creates the QML without a window.
    QQuickItem* create(const QByteArray& qml) {
        env();
        m_engine = std::make_unique<QQmlEngine>();
        m_views = std::make_unique<app::ViewContext>(*env().context, *m_engine);
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/View.qml")));
        m_root.reset(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_TRUE(m_root) << component.errorString().toStdString();
        return m_root.get();
    }

    // Moves every animation on by `ms`, in frames of 16 ms, and lets the views catch up.
    // Animations start on a queued call, hence the events before each frame.
    static void step(int ms) {
        for (int done = 0; done < ms; done += 16) {
            QCoreApplication::processEvents();
            env().driver->step(std::min(16, ms - done));
        }
        settle();
    }

    // Delivers what is queued, deferred deletes included (a Loader deletes its old item later).
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QImage grab() { return m_window->grabWindow(); }

    // Clicks and keys on the window of `show`; each is followed by `settle`.
    ScreenDriver& driver() { return m_driver; }

    // Saves a rendering for a person to look at; returns its path.
    static QString save(const QImage& image, const QString& name) {
        QDir().mkpath(QStringLiteral(TOVRA_RENDER_DIR));
        const QString path = QDir(QStringLiteral(TOVRA_RENDER_DIR)).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }

    // The item of that object name under the root, among its QObject children or its child items
    // (a Repeater's items are only the latter).
    QQuickItem* find(const char* objectName) const {
        return m_root ? ScreenDriver().named(QString::fromUtf8(objectName), m_root.get()) : nullptr;
    }

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<app::ViewContext> m_views;  // the engine's theme, language, router and controllers
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    ScreenDriver m_driver;
};

}  // namespace tovra::test
