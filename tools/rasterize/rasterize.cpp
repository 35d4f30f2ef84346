/*
 * Draws an SVG into a pixel image, encodes images in a Qt format, and joins single-image icon
 * files into one icon with several sizes. A caller can take the size for a given height, render at
 * that size, encode each result as "ico" and pass the byte arrays to the merge. No state is kept
 * between calls.
 */
#include "rasterize.hpp"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cmath>
#include <stdexcept>

namespace tovra::tools {
namespace {

// The icon file layout: a 6-byte header (reserved 0, type 1, count) and one 16-byte entry per
// image whose last field is the offset of the image's data in the file.
constexpr qsizetype kHeaderSize = 6;
constexpr qsizetype kEntrySize = 16;
constexpr qsizetype kEntrySizeField = 8;
constexpr qsizetype kEntryOffsetField = 12;

// Does no bounds check: the caller makes sure that the bytes exist, as mergeIcoFiles does with its
// minimum of 6 + 16 = 22.
quint16 readU16(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
quint32 readU32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

void appendU16(QByteArray& out, quint16 value) {
    char raw[2];
    qToLittleEndian(value, raw);
    out.append(raw, 2);
}

}  // namespace

QSize sizeForHeight(const QSvgRenderer& svg, int height) {
    const QRectF box = svg.viewBoxF();
    if (box.height() <= 0) throw std::runtime_error("the SVG has no size");
    // A 300 by 200 view box at height 64 gives 64 * 300 / 200 = 96 pixels of width.
    const auto width = static_cast<int>(std::lround(height * box.width() / box.height()));
    return {width, height};
}

QImage renderSvg(QSvgRenderer& svg, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the SVG need not cover them all.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.setAspectRatioMode(Qt::KeepAspectRatio);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

QByteArray encodeImage(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        throw std::runtime_error("cannot write " + std::string(format) + ": " +
                                 writer.errorString().toStdString());
    return bytes;
}

QByteArray mergeIcoFiles(const QList<QByteArray>& singles) {
    if (singles.isEmpty() || singles.size() > 0xFFFF) throw std::runtime_error("wrong number of icon images");
    QByteArray entries;
    QByteArray data;
    // Three images put the first data byte at 6 + 16 * 3 = 54.
    const qsizetype dataStart = kHeaderSize + kEntrySize * singles.size();
    for (const QByteArray& single : singles) {
        if (single.size() < kHeaderSize + kEntrySize || readU16(single, 0) != 0 || readU16(single, 2) != 1 ||
            readU16(single, 4) != 1)
            throw std::runtime_error("not a single-image icon file");
        const qsizetype size = readU32(single, kHeaderSize + kEntrySizeField);
        const qsizetype offset = readU32(single, kHeaderSize + kEntryOffsetField);
        // Compared by subtraction, so that offset + size is never formed and cannot overflow.
        if (offset < kHeaderSize + kEntrySize || size <= 0 || offset > single.size() - size)
            throw std::runtime_error("icon image data out of bounds");
        QByteArray entry = single.mid(kHeaderSize, kEntrySize);
        // Only the offset changes in the copied entry. It must be set before data grows: after a
        // 100-byte first image at 54, the second starts at 154.
        qToLittleEndian(static_cast<quint32>(dataStart + data.size()), entry.data() + kEntryOffsetField);
        entries += entry;
        data += single.mid(offset, size);
    }
    QByteArray out;
    appendU16(out, 0);
    appendU16(out, 1);
    appendU16(out, static_cast<quint16>(singles.size()));
    return out + entries + data;
}

}  // namespace tovra::tools
