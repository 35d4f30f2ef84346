#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QSvgRenderer;

namespace tovra::tools {

// The SVG drawn into a transparent image of `size`, keeping its aspect ratio and centred.
QImage renderSvg(QSvgRenderer& svg, QSize size);

// The pixel size of a picture `height` pixels high with the SVG's aspect ratio.
QSize sizeForHeight(const QSvgRenderer& svg, int height);

// One icon file holding the images of several single-image icon files (as Qt's ico writer makes
// them), in the given order. Throws std::runtime_error on an input that is not a single-image
// icon file.
QByteArray mergeIcoFiles(const QList<QByteArray>& singles);

// Encodes the image with the named Qt image format ("png", "ico"). Throws std::runtime_error
// when Qt cannot.
QByteArray encodeImage(const QImage& image, const char* format);

}  // namespace tovra::tools
