// The in-place editor of a tooth cell: one toggle button per tooth laid out
// as the dental cross; only the offered positions can be toggled.
#pragma once

#include <QFrame>
#include <QList>
#include <QMap>

class QToolButton;

class TeethPicker : public QFrame
{
    Q_OBJECT
public:
    explicit TeethPicker(QWidget *parent = nullptr);

    // Tokens of the teeth that may be picked; empty offers every tooth.
    void SetValidPos(const QString &tokens);
    void SetPos(const QString &tokens);
    QString GetPos() const;

private:
    QMap<int, QToolButton *> m_buttons;
};
