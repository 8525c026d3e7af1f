// The chart without its blocks (rows, names, header, blocked time and time
// scale), kept for each zoom step: a change of the blocks alone, or going
// back to a step, copies the kept grid instead of drawing it again.
#pragma once

#include <QDateTime>
#include <QList>
#include <QImage>
#include <QRect>

#include <array>
#include <vector>

class CChartGrids
{
public:
    static constexpr int kSteps = 4;

    // Everything a grid's pixels follow besides the chart's own records,
    // whose changes move generation.
    struct Key {
        quint64 generation = 0;
        QSize size;
        qreal ratio = 0;
        QDateTime topLeft;
        int firstRow = 0;
        QList<int> rowHeights;
        int fixedColumn = 0, fixedRow = 0;
        QDate today;
        bool operator==(const Key &) const = default;
    };
    struct Layer {
        Key key;
        QImage image;
        // The blocked time drawn on it, as the kept frame's scroll needs it.
        std::vector<QRect> blocked;
        // False once forgotten: the image stays as the next grid's pixels.
        bool kept = false;
    };

    // The grid kept for the step under that key; null when there is none.
    const Layer *Find(int step, const Key &key) const;
    // Keeps a copy of image's pixels.
    void Keep(int step, const Key &key, const QImage &image, const std::vector<QRect> &blocked);
    void Clear();

private:
    std::array<Layer, kSteps> m_layers;
};
