// The notification-area icon over QSystemTrayIcon: StatusNotifierItem over D-Bus (the menu exported
// as com.canonical.dbusmenu) where a watcher runs, else the X11 tray.
#include "platform/platform_exception.hpp"
#include "platform/system_plugins.hpp"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tovra::app {
namespace {

// An ampersand in a label is a literal one, not a keyboard mnemonic (server names may hold one).
QString literalLabel(const QString& label) {
    QString out = label;
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return out;
}

class QtTrayIcon final : public TrayIcon {
public:
    ~QtTrayIcon() override {
        // The icon refers to the menu: it goes first.
        m_tray.reset();
        m_menu.reset();
    }

    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void setIcon(const QString& file) override {
        if (!QImageReader(file).canRead())
            throw PlatformException("tray icon cannot be read: " + file.toStdString());
        ensureCreated();
        m_tray->setIcon(QIcon(file));
        m_tray->show();
    }

    void setMenu(const std::vector<MenuEntry>& entries) override {
        ensureCreated();
        // The old entries go later: one of them may be the entry whose click led here.
        for (QAction* old : m_menu->actions()) {
            m_menu->removeAction(old);
            old->deleteLater();
        }
        for (const MenuEntry& entry : entries) {
            QAction* action = entry.kind == MenuEntry::Kind::Separator
                                  ? m_menu->addSeparator()
                                  : m_menu->addAction(literalLabel(entry.label));
            action->setEnabled(!entry.disabled);
            if (entry.kind == MenuEntry::Kind::Separator) continue;
            // Queued, so that the listener may replace the menu without pulling it from under the
            // click that is still being delivered.
            QObject::connect(
                action, &QAction::triggered, &m_context,
                [this, key = entry.key] {
                    if (m_listener.menuClicked) m_listener.menuClicked(key);
                },
                Qt::QueuedConnection);
        }
    }

    void popUpMenu() override {
        ensureCreated();
        // The X11 tray pops the menu up itself on a right click; a second pop-up would move it.
        if (!m_menu->isVisible()) m_menu->popup(QCursor::pos());
    }

    void remove() override {
        if (m_tray) m_tray->hide();
    }

    void setListener(Listener listener) override { m_listener = std::move(listener); }

private:
    // Made on first use: the menu is a widget and needs the host's QApplication.
    void ensureCreated() {
        if (m_tray) return;
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw PlatformException("the tray needs a widget application");
        m_menu = std::make_unique<QMenu>();
        m_tray = std::make_unique<QSystemTrayIcon>();
        m_tray->setContextMenu(m_menu.get());
        QObject::connect(m_tray.get(), &QSystemTrayIcon::activated, &m_context,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (!m_listener.pressed) return;
                             if (reason == QSystemTrayIcon::Trigger) m_listener.pressed(Button::Left);
                             if (reason == QSystemTrayIcon::Context) m_listener.pressed(Button::Right);
                         });
    }

    QObject m_context;  // receiver of the Qt connections; outlives the menu and the icon
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    Listener m_listener;
};

}  // namespace

std::shared_ptr<TrayIcon> makeSystemTrayIcon() {
    return std::make_shared<QtTrayIcon>();
}

}  // namespace tovra::app
