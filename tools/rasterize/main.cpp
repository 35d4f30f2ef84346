// tovra-rasterize: turns the brand artwork's SVG sources into the PNG and ICO files the
// application embeds. Runs at build time.
//
//   tovra-rasterize [--font <family>] <source.svg> <output.png> <height>
//   tovra-rasterize [--font <family>] <source.svg> <output.ico> <size> [<size>...]
//
// A PNG is `height` pixels high with the SVG's aspect ratio; an ICO holds one square image per
// size (at most 256), the artwork centred in each. --font names a font family the artwork's
// lettering needs: without it installed the tool fails instead of drawing a substitute.
#include "rasterize.hpp"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>
#include <stdexcept>

using namespace tovra::tools;

namespace {

int parseSize(const QString& text, int largest) {
    bool ok = false;
    const int size = text.toInt(&ok);
    if (!ok || size < 1 || size > largest) throw std::runtime_error("bad size: " + text.toStdString());
    return size;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
}

// Reads the written file back, so that a file Qt itself cannot load fails the build here.
void checkReadable(const QString& path, qsizetype images) {
    QImageReader reader(path);
    if (reader.imageCount() < static_cast<int>(images) || reader.read().isNull())
        throw std::runtime_error("cannot read back " + path.toStdString() + ": " +
                                 reader.errorString().toStdString());
}

void run(QStringList args) {
    if (args.size() > 2 && args[1] == QLatin1String("--font")) {
        if (!QFontDatabase::families().contains(args[2]))
            throw std::runtime_error("the font family " + args[2].toStdString() + " is not installed");
        args.remove(1, 2);
    }
    if (args.size() < 4)
        throw std::invalid_argument(
            "usage: tovra-rasterize [--font <family>] <source.svg> <output.png|.ico> <size>...");
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) throw std::runtime_error("cannot read the SVG " + args[1].toStdString());
    const QString output = args[2];
    const QString kind = QFileInfo(output).suffix().toLower();
    if (kind == QLatin1String("png")) {
        if (args.size() != 4) throw std::invalid_argument("a PNG takes one height");
        const QImage image = renderSvg(svg, sizeForHeight(svg, parseSize(args[3], 4096)));
        writeFile(output, encodeImage(image, "png"));
        checkReadable(output, 1);
    } else if (kind == QLatin1String("ico")) {
        QList<QByteArray> singles;
        for (qsizetype i = 3; i < args.size(); ++i) {
            const int side = parseSize(args[i], 256);
            singles << encodeImage(renderSvg(svg, QSize(side, side)), "ico");
        }
        writeFile(output, mergeIcoFiles(singles));
        checkReadable(output, singles.size());
    } else {
        throw std::invalid_argument("the output must end in .png or .ico");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Lettering in the artwork needs the font database, hence a GUI application; build machines
    // have no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        run(QCoreApplication::arguments());
        return 0;
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "tovra-rasterize: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovra-rasterize: %s\n", e.what());
        return 1;
    }
}
