// The cases list: a patient's visit records as foldable cards in a scrolling
// view, newest first or last as the caller inserts them, printed page by
// page. A click selects a card (several with the multi-pick option) and is
// told with code 5, a double click with code 4; a click on a card's fold
// mark folds or unfolds it.
#pragma once

#include "datarow.h"

#include <QAbstractScrollArea>
#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

class QPrinter;
class CCardLayout;
struct CardStyle;

Q_DECLARE_METATYPE(_DATA_ROW *)

class CTarrow : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Option bits.
    enum : uint16_t {
        HideEmpty = 1,
        BigFont = 2,
        PickMulti = 4,
        PrintTail = 8,        // signature lines under each printed card
        PenThick = 16,        // bold separators in print
        PrintImage = 32,
        Roman = 64,           // primary teeth as I-V instead of A-E
        NoteInfo = 128,       // the tail note after the last printed card
        MorePatient = 256,    // sex and age on the printed patient line
        DoctorRemark = 512,   // the doctor's remark in print
        Contact = 1024,       // phone and address on the printed patient line
        PatientHeader = 2048, // each card's header names its patient (lists of many patients)
    };
    static constexpr int kClicked = 5;
    static constexpr int kDoubleClicked = 4;

    explicit CTarrow(QWidget *parent = nullptr);
    ~CTarrow() override;

    bool Create(QWidget *parent, int id);
    int GetDlgCtrlID() const { return m_id; }

    void SetOptions(uint16_t options);
    uint16_t GetOptions() const { return m_options; }

    // Printing settings, written directly by the owner.
    QString title;            // heading of the first printed page
    QString tailNote;         // lines break at CR LF
    int marginLeft = 20;      // millimetres
    int marginTop = 20;
    int marginRight = 20;
    int marginBottom = 20;
    float lineSpacing = 1.2f;

    // Adds a copy of row: appended when append, else put first.
    void InsertRow(const _DATA_ROW *row, bool append);
    void Refresh();
    void DeleteAllItems();
    // The list's own row of that record, changed in place by the caller; nullptr when none.
    _DATA_ROW *GetRow(const QString &id);
    void DeleteRow(const QString &id);
    int GetRowCount() const { return int(m_cards.size()); }
    _DATA_ROW *GetRowAt(int index);
    bool IsSelected(const _DATA_ROW *row) const;
    // Where the card of that index is in the viewport; empty when there is none.
    QRect RowRect(int index);

    // Mode 0 every card, 1 the selected ones. Without a printer a print dialog
    // asks for one. Returns the number of pages printed (0: nothing printed).
    int Print(int mode, QPrinter *printer = nullptr);
    void SetAllFold(bool fold);

signals:
    // code 5 click, 4 double click; row is the list's own copy.
    void notify(int code, _DATA_ROW *row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct Card {
        std::unique_ptr<_DATA_ROW> row;
        bool selected = false;
        int height = -1;   // -1: to be measured
    };

    CardStyle ScreenStyle() const;
    CardStyle PrintStyle(double pixelsPerPoint) const;
    CCardLayout &ScreenLayout();
    void Relayout();
    void UpdateOffsets();
    int CardAt(int y) const;   // index of the card under a view y, -1 when none
    int FindCard(const QString &id) const;
    int PrintPages(QPrinter &printer, const std::vector<int> &cards);

    int m_id = 0;
    uint16_t m_options = HideEmpty | BigFont | PickMulti;
    std::vector<Card> m_cards;
    std::vector<int> m_offsets;        // top of each card, plus the total at the end
    std::unique_ptr<CCardLayout> m_layout;
    bool m_offsetsValid = false;
};
