// The overwrite question of an import: an imported row whose key exists
// already is shown beside the stored row, column by column with the
// dictionary's captions, and the user overwrites or skips it, once or for
// every further existing row of the table.
#pragma once

#include <QDialog>

#include <memory>

class CGridCtrl;
class CGridMgr;
class CTableRecord;

class CDlgOverwriteAsk : public QDialog {
    Q_OBJECT
public:
    CDlgOverwriteAsk(CTableRecord &imported, CTableRecord &existing, QWidget *parent = nullptr);
    ~CDlgOverwriteAsk() override;

    // OverwriteAnswer; 0 when the dialog was closed otherwise.
    int Result() const { return m_result; }
    CGridCtrl *Grid() const { return m_grid; }

private:
    void FillGrid(CTableRecord &imported, CTableRecord &existing);
    void AddAnswer(class QHBoxLayout *buttons, const char *text, int answer);

    CGridCtrl *m_grid = nullptr;
    std::unique_ptr<CGridMgr> m_gridMgr;
    int m_result = 0;
};
