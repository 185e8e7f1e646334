// Build-time tool: writes the program icon as the files desktops look up, from the same drawing
// as the tray icon.
//   lumarick_icons FOLDER NAME SIZE...
// writes FOLDER/scalable/NAME.svg and FOLDER/SIZExSIZE/NAME.png for each size.
#include "widgets/Artwork.h"

#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FOLDER NAME SIZE...\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);

    auto fail = [](const QString& file) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    };
    if (!folder.mkpath(QStringLiteral("scalable")))
        return fail(folder.filePath(QStringLiteral("scalable")));
    const QString svgFile = folder.filePath(QStringLiteral("scalable/%1.svg").arg(name));
    QSaveFile svg(svgFile);
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        svg.write(lumarick::Artwork::programIconSvg()) < 0 || !svg.commit())
        return fail(svgFile);

    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return 2;
        }
        const QString sub = QStringLiteral("%1x%1").arg(size);
        const QString file = folder.filePath(sub + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!folder.mkpath(sub) || !lumarick::Artwork::programImage(size).save(file, "PNG"))
            return fail(file);
    }
    return 0;
}
