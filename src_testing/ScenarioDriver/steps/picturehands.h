// "患者影像" as the picture steps handle it: its thumbnail box, the
// thumbnails shown once decoded, and the view opened from 常用功能.
#pragma once

#include "driver.h"
#include "stepparts.h"

#include "qznimagebox.h"

namespace PictureHands {

inline const QString kPictureView = QStringLiteral("患者影像");

inline CQZNImageBox *PictureBox(CDriver &d)
{
    QWidget *view = d.findView(kPictureView);
    if (!view)
        throw StepFailed(QStringLiteral("no view ") + kPictureView);
    return d.child<CQZNImageBox>(view, "imageBox");
}

inline bool PicturesShown(CDriver &d, int count)
{
    CQZNImageBox *box = PictureBox(d);
    d.note(QStringLiteral("%1 thumbnails").arg(box->count()));
    return box->count() == count && box->WaitingThumbnails() == 0;
}

inline void OpenPictureView(Step &s, int pictures)
{
    OpenFromMenu(s, QStringLiteral("常用功能"), kPictureView);
    s.waitFor(QStringLiteral("the view ") + kPictureView, [](CDriver &d) { return d.findView(kPictureView); });
    s.waitFor(QStringLiteral("%1 thumbnails").arg(pictures), [pictures](CDriver &d) { return PicturesShown(d, pictures); });
}

} // namespace PictureHands
