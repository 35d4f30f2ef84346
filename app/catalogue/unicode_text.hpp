#pragma once

#include <string>
#include <string_view>

#include <QByteArrayView>
#include <QString>

namespace tovra::app {

// Helpers over UTF-8 text held in std::string, the form entries and names are kept in.

// True when `bytes` is well-formed UTF-8 to Qt's strict decoder: no malformed or truncated
// sequence, no overlong form, no surrogate, nothing above U+10FFFF. Checked in slices so that a
// 5 MiB body never needs a UTF-16 copy of itself.
bool isStrictUtf8(QByteArrayView bytes);

// The byte order mark Qt's decoder drops from the start of UTF-8 text; we keep the bytes, so we
// drop it ourselves to read the same text.
QByteArrayView withoutUtf8Bom(QByteArrayView bytes);

std::string toStdString(QByteArrayView bytes);
inline QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string fromQString(const QString& text) {
    return text.toStdString();
}

// Lower-cased with Unicode's default, locale-independent mapping ("İ" gives "i" + U+0307).
QString lowerCased(std::string_view utf8);

// Text from outside made safe to show on one line: control characters go (those that are white
// space, such as a tab or a line feed, and the line and paragraph separators become a space, so
// that the words they parted stay apart), and so do the marks that steer the direction of the
// text around them (U+200E, U+200F, U+061C, the embeddings and overrides U+202A to U+202E, the
// isolates U+2066 to U+2069), which could make a name read backwards or reorder what follows it.
QString withoutControls(QStringView text);

// At most `limit` user-perceived characters (grapheme clusters, so neither a surrogate pair nor
// a letter with its accents is ever cut): a longer text keeps limit - 1 of them, then "…".
QString cappedText(const QString& text, qsizetype limit);

}  // namespace tovra::app
