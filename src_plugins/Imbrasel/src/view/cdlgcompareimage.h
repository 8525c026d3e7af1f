// "Compare Image": the pictures marked in the image view side by side at a
// large size, maximised.
#pragma once

#include <QDialog>
#include <QStringList>

class CQZNImageBox;

class CDlgCompareImage : public QDialog {
    Q_OBJECT

public:
    // The lists go element by element: a picture's path, note and id.
    CDlgCompareImage(const QStringList &paths, const QStringList &notes, const QStringList &ids, QWidget *parent = nullptr);

    CQZNImageBox *imageBox() const { return m_box; }

private:
    CQZNImageBox *m_box;
};
