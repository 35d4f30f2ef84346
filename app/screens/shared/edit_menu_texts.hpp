#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace tovra::app {

// The labels of a text field's context menu, from Qt's own catalogue (the texts of the standard
// line-edit menu, which Qt ships translated) in the language of the translators installed now:
// "cut", "copy", "paste", "delete", "selectAll". Keyboard mnemonics are dropped ("Cu&t" is "Cut").
// An unknown key gives an empty text.
QString editMenuText(const QString& key);

// A label without its keyboard mnemonic: single ampersands go, a doubled one stays as one.
QString withoutMnemonic(const QString& label);

// editMenuText for the views.
class EditMenuTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // `language` is the current UI language's code; it is not read, but passing it makes a binding
    // ask again when the language changes.
    Q_INVOKABLE QString text(const QString& key, const QString& language) const {
        Q_UNUSED(language);
        return editMenuText(key);
    }
};

}  // namespace tovra::app
