/*
 * Looks up a menu label by key in Qt's translations and strips the shortcut marks from the result.
 */
#include "screens/shared/edit_menu_texts.hpp"

#include <QCoreApplication>

#include <array>
#include <utility>

namespace tovra::app {

QString withoutMnemonic(const QString& label) {
    QString out;
    out.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == QLatin1Char('&')) {
            // The length is checked before the next character is read. "A&&B" becomes "A&B", and a
            // lone "&" at the end is dropped.
            if (i + 1 < label.size() && label[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += label[i];
    }
    return out;
}

QString editMenuText(const QString& key) {
    // The source texts of Qt's line-edit menu, looked up in its catalogue's context.
    static constexpr std::array<std::pair<const char*, const char*>, 5> kSources{{
        {"cut", "Cu&t"},
        {"copy", "&Copy"},
        {"paste", "&Paste"},
        {"delete", "Delete"},
        {"selectAll", "Select All"},
    }};
    // The source texts are lookup keys and must keep their "&"; translate returns the source
    // itself when no translation is found.
    for (const auto& [name, source] : kSources) {
        if (key == QLatin1String(name))
            return withoutMnemonic(QCoreApplication::translate("QLineEdit", source));
    }
    return {};
}

}  // namespace tovra::app
