#pragma once

#include <QObject>

#include <functional>

namespace tovra::app {

// Calls `slot` each time the application's translators change (Qt sends QEvent::LanguageChange
// to the application when one is installed or removed), for as long as `owner` lives. Objects
// that hand translated C++ texts to a view use it to say that their texts changed; qsTr bindings
// are retranslated by the engine itself.
void onLanguageChange(QObject* owner, std::function<void()> slot);

}  // namespace tovra::app
