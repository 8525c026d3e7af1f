// A tooth-position cell: the tooth tokens ("*18*21") are kept in the
// cell's name and drawn as a small dental cross; the user edits them with a
// tooth picker that offers only the valid positions, when some are given.
#pragma once

#include "gridcell.h"

class CGridCellTeech : public CGridCell
{
public:
    const char *GetClassName() const override { return "CGridCellTeech"; }

    // Tokens of the positions the picker offers; empty offers all teeth.
    void SetValidPos(const QString &tokens) { m_validPos = tokens; }
    const QString &GetValidPos() const { return m_validPos; }

    QString GetShownText() const override;
    void Draw(QPainter *painter, const QRect &rect, const GridDrawContext &ctx) const override;
    QWidget *CreateEditor(QWidget *parent) const override;
    void SetEditorData(QWidget *editor) const override;
    bool TakeEditorData(QWidget *editor) override;
    std::unique_ptr<CGridCell> CloneLook() const override;

private:
    QString m_validPos;
};
