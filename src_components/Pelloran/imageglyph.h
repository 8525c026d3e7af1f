// ImageGlyph: a picture file drawn scaled into its rectangle, keeping its
// aspect and centred; without a picture its source text is shown instead.
#pragma once

#include "glyph.h"

#include <QImage>

class ImageGlyph : public Glyph
{
public:
    ImageGlyph() = default;
    ImageGlyph(const ImageGlyph &) = default;
    ImageGlyph &operator=(const ImageGlyph &) = default;
    void Draw(QPainter *painter) override;
    ~ImageGlyph() override;

    // Stores the source text only.
    void SetImageSrc(const QString &src) { m_src = src; }
    QString GetImageSrc() const { return m_src; }
    // Stores the source and reads the picture's size; a file that cannot be
    // read leaves the glyph without one. The picture itself is decoded when
    // drawn, at the size it takes on the painter's device.
    void SetImage(const QString &file);
    bool HasPicture() const { return m_size.isValid(); }

private:
    QString m_src;
    QSize m_size;
    QImage m_picture;   // decoded at the last drawn size
};
