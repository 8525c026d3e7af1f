// Helpers of the page engine tests: layout files in a temporary folder, a
// view that tests can create, and pixel probes on a 96-dpi image.
#pragma once

#include "pelloran.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <string>
#include <vector>

// Writes an UTF-8 layout file and returns its path.
inline QString WriteLayout(const QTemporaryDir &dir, const QString &name, const QString &xml)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(xml.toUtf8());
    return path;
}

class TestView : public CGlyphView
{
public:
    TestView() = default;
};

// What a client's handler was told, in order.
struct RecordingCommand : ButtonCommand
{
    struct Call { std::string kind; Block *block; Glyph *glyph; std::string caption; };
    std::vector<Call> calls;
    void ButtonClick(Block *b, Glyph *g, const char *c) override { calls.push_back({"button", b, g, c}); }
    void BlockClick(Block *b, Glyph *g) override { calls.push_back({"click", b, g, ""}); }
    void BlockDBClick(Block *b, Glyph *g) override { calls.push_back({"dbclick", b, g, ""}); }
};

inline QImage WhiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);   // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

inline bool IsInk(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y) != QColor(Qt::white);
}

// Bounding box of non-white pixels inside r (empty when none).
inline QRect InkBox(const QImage &image, const QRect &r)
{
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (IsInk(image, x, y))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}
