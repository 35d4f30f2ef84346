#include "catalogue/unicode_text.hpp"

#include <algorithm>
#include <vector>

#include <QStringDecoder>

namespace tovra::app {

namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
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

}  // namespace tovra::app
