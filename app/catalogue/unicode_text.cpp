#include "catalogue/unicode_text.hpp"

#include <algorithm>
#include <vector>

#include <QStringDecoder>
#include <QTextBoundaryFinder>

namespace tovra::app {

namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

bool isDirectionFormat(char16_t c) {
    return c == u'\u200E' || c == u'\u200F' || c == u'\u061C' || (c >= u'\u202A' && c <= u'\u202E') ||
           (c >= u'\u2066' && c <= u'\u2069');
}

}  // namespace

bool isStrictUtf8(QByteArrayView bytes) {
    constexpr qsizetype kSlice = 64 * 1024;
    qsizetype pos = 0;
    // Plain ASCII, the usual case for links and base64, needs no decoder.
    while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) < 0x80) ++pos;
    if (pos == bytes.size()) return true;

    std::vector<QChar> buffer;
    while (pos < bytes.size()) {
        qsizetype end = std::min(pos + kSlice, bytes.size());
        // End each slice before a character, never inside one; a run of more than three
        // continuation bytes is malformed and the decoder reports it in the next slice.
        for (int back = 0;
             end < bytes.size() && back < 3 && isContinuation(static_cast<unsigned char>(bytes[end]));
             ++back) {
            --end;
        }
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QByteArrayView slice = bytes.sliced(pos, end - pos);
        buffer.resize(static_cast<std::size_t>(decoder.requiredSpace(slice.size())));
        decoder.appendToBuffer(buffer.data(), slice);
        if (decoder.hasError()) return false;
        pos = end;
    }
    return true;
}

QByteArrayView withoutUtf8Bom(QByteArrayView bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

std::string toStdString(QByteArrayView bytes) {
    return std::string(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

QString lowerCased(std::string_view utf8) {
    return toQString(utf8).toLower();
}

QString withoutControls(QStringView text) {
    QString kept;
    kept.reserve(text.size());
    // Every character removed or replaced here is a single UTF-16 unit, so a surrogate pair is
    // never looked at half by half in a way that matters.
    for (const QChar c : text) {
        if (isDirectionFormat(c.unicode())) continue;
        if (c.category() == QChar::Other_Control) {
            if (c.isSpace()) kept += u' ';
            continue;
        }
        if (c == u'\u2028' || c == u'\u2029') {
            kept += u' ';
            continue;
        }
        kept += c;
    }
    return kept;
}

QString cappedText(const QString& text, qsizetype limit) {
    // Every grapheme takes at least one UTF-16 unit.
    if (limit <= 0 || text.size() <= limit) return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype keep = 0;  // end of the first limit - 1 graphemes
    qsizetype count = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        if (++count == limit - 1) keep = end;
        if (count > limit) break;
    }
    if (count <= limit) return text;
    qsizetype cut = keep;
    while (cut > 0 && text[cut - 1].isSpace()) --cut;  // no blank before the ellipsis
    return text.left(cut) + u'\u2026';
}

}  // namespace tovra::app
