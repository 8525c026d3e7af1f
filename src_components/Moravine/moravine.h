// The tooth chart: the 32 tooth positions of both jaws as pictures in two
// rows of 16, as the dentist sees them facing the patient. The user moves
// the current position with the mouse or the arrow keys and marks teeth by
// double-clicking; the owner exchanges the marks as four quadrant strings
// and switches between the permanent and the primary dentition.
//
// Positions 0-7 are quadrant A (upper right, teeth 8 down to 1), 8-15 B
// (upper left, 1 up to 8), 16-23 C (lower right, 8 down to 1) and 24-31 D
// (lower left, 1 up to 8). A quadrant string lists tooth digits '1'-'8';
// other characters are ignored, and on output A and C run from 8 down to 1,
// B and D from 1 up to 8.
#pragma once

#include <QString>
#include <QWidget>

#include <array>

class CToothCell;

// What the chart tells its parent (moravineNotify).
struct MORAVINE_NOTIFY {
    QWidget *hwndFrom = nullptr;
    int idFrom = 0;
    int code = 0;
    int a = 0;
    int b = 0;
    QString fdi; // FDI number of the current position, as its flag says
};

class CMoravine : public QWidget
{
    Q_OBJECT

public:
    enum Notification {
        CurrentMoved = 1025, // a = old index, b = new index
        MarkToggled = 1026,  // a = new mark, b = current index
    };
    static constexpr int PositionCount = 32;
    static constexpr int Width = 550;
    static constexpr int Height = 126;

    explicit CMoravine(QWidget *parent = nullptr);
    ~CMoravine() override;

    bool Create(int x, int y, QWidget *parent, int id);

    int GetCount() const { return PositionCount; }
    int GetCurClick() const { return m_current; }

    int GetDirty(int index) const;
    void SetDirty(int index, int mark);
    void SetDirty(const QString &tooth, const QString &quadrant, int mark);
    void SetDirty(const QString &a, const QString &b, const QString &c, const QString &d);
    void GetDirty(QString &a, QString &b, QString &c, QString &d) const;

    int GetAdult(int index) const;
    // The whole chart: permanent (1) shows teeth 6-8, primary (0) hides them.
    void SetAdult(int permanent);
    void SetAdult(int index, int permanent);
    void SetAdult(const QString &tooth, const QString &quadrant, int permanent);
    // Every position gets the opposite flag, the listed teeth the flag.
    void SetAdult(const QString &a, const QString &b, const QString &c, const QString &d, int permanent);
    void GetNoAdult(QString &a, QString &b, QString &c, QString &d) const;

    void SetExist(int index, int shown);

    // Emits moravineNotify when the chart has a parent; true when it did.
    bool SendMessageToParent(int a, int b, int code);

    // Position of a quadrant letter "A"-"D" and tooth digit 1-8, or -1.
    static int PositionOf(const QString &quadrant, int tooth);
    // The rectangle of a position in the chart's coordinates.
    QRect CellRect(int index) const;

signals:
    void moravineNotify(const MORAVINE_NOTIFY &notify);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LayOut();
    QRect ClientRect() const;
    bool IsValid(int index) const { return index >= 0 && index < PositionCount; }
    void MoveCurrent(int index, bool notify);
    int NextShown(int from, int step) const;
    void SetQuadrantStrings(const QString (&quadrants)[4], int value, void (CMoravine::*set)(int, int));
    void QuadrantStrings(QString &a, QString &b, QString &c, QString &d, bool (CMoravine::*take)(int) const) const;
    bool IsMarked(int index) const { return GetDirty(index) != 0; }
    bool IsPrimary(int index) const { return GetAdult(index) == 0; }
    void SetMark(int index, int mark);
    void SetPermanent(int index, int permanent);

    int m_id = 0;
    int m_current = 0;
    std::array<CToothCell *, PositionCount> m_cells{};
};
