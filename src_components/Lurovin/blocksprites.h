// Finished pictures of appointment blocks: at a zoom step most blocks share
// a size, and a day repeats a few kinds, titles and marks, so a block drawn
// once is copied wherever the same one shows. Only blocks whose marks stay
// inside their box are kept: a copy then gives the very pixels a drawing gives.
#pragma once

#include <QHash>
#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>

class CBlockSprites
{
public:
    struct Key {
        QSize size;
        QRgb colour = 0;
        QString title;
        unsigned char marks = 0;
        bool operator==(const Key &) const = default;
    };

    const QImage *Find(const Key &key) const;
    // The kept picture, valid until the next Keep or Clear.
    const QImage &Keep(const Key &key, const QImage &sprite);
    void Clear() { m_sprites.clear(); }

private:
    QHash<Key, QImage> m_sprites;
};

size_t qHash(const CBlockSprites::Key &key, size_t seed = 0);
