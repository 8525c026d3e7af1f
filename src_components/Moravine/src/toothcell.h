// One tooth position of the chart: its picture by group and state, the
// frame of the current position and its FDI number. Clicks go through to
// the chart, which decides what a click means.
#pragma once

#include <QString>
#include <QWidget>

class CToothCell : public QWidget
{
    Q_OBJECT

public:
    static constexpr QRgb NumberColour = 0x2E89FA; // RGB(46, 137, 250)

    CToothCell(int index, QWidget *chart);

    int Index() const { return m_index; }
    // The two-digit FDI number by the permanent flag.
    QString Fdi() const { return m_permanent ? m_fdiPermanent : m_fdiPrimary; }

    int Mark() const { return m_mark; }
    void SetMark(int mark);
    bool Selected() const { return m_selected; }
    void SetSelected(bool selected);
    bool Shown() const { return m_shown; }
    void SetShown(bool shown);
    int Permanent() const { return m_permanent; }
    void SetPermanent(int permanent);

    bool IsTopRow() const { return m_index < 16; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_index;
    QString m_fdiPermanent;
    QString m_fdiPrimary;
    int m_mark = 0;
    bool m_selected = false;
    bool m_shown = true;
    int m_permanent = 1;
};
