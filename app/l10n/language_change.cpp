#include "l10n/language_change.hpp"

#include <QCoreApplication>
#include <QEvent>

namespace tovra::app {
namespace {

// Watches the application object for LanguageChange; a child of the owner, so it goes with it.
class LanguageChangeFilter : public QObject {
public:
    LanguageChangeFilter(QObject* owner, std::function<void()> slot)
        : QObject(owner), m_slot(std::move(slot)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LanguageChange && watched == QCoreApplication::instance()) m_slot();
        return false;
    }

private:
    std::function<void()> m_slot;
};

}  // namespace

void onLanguageChange(QObject* owner, std::function<void()> slot) {
    auto* app = QCoreApplication::instance();
    if (owner == nullptr || app == nullptr || !slot) return;
    app->installEventFilter(new LanguageChangeFilter(owner, std::move(slot)));
}

}  // namespace tovra::app
