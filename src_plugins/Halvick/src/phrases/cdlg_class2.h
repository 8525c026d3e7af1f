// "病历短语维护", the grid form of the new record style: the category tree on
// the left; on the right a tab per phrase kind with the selected minor
// class's phrases in the four columns the phrase window offers them, typed,
// changed and cleared in place, and a tab with the major class's templates.
#pragma once

#include <QDialog>

#include <memory>

class CGridCtrl;
class CGridMgr;
class CPhraseTree;
class CTemplateRecord;
class CTreatmentCache;
class CTreatTermRecord;
class QLabel;
class QPushButton;
class QTabBar;

class CDlg_Class2 : public QDialog {
    Q_OBJECT

public:
    static constexpr int kPhraseGrids = 4;
    static constexpr int kTemplateKind = 20;

    explicit CDlg_Class2(CTreatmentCache &cache, QWidget *parent = nullptr);
    ~CDlg_Class2() override;

    CPhraseTree *tree() const { return m_tree; }
    QTabBar *tabs() const { return m_tabs; }
    QLabel *context() const { return m_context; }
    // Phrase grids 0-3, the template grid 4.
    CGridCtrl *grid(int index) const { return m_grids[index]; }
    int kind() const { return m_kind; }

    void OnTabChanged();
    void Fill();
    // The end of an edit of row in phrase grid g: adds, changes or deletes
    // the phrase; false when nothing was stored.
    bool EndEdit(int g, int row);
    void NewTemplate();
    void ChangeTemplate(int row);
    bool DeleteTemplate();
    bool Move(bool up);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FillTemplates();
    void FillPhrases();
    void ShowTemplate(int row, CTemplateRecord *record);
    // The id templates of the selected category are filed under; "" for none.
    QString TemplateParent() const;
    void AddTrailingRow(int g);
    CTreatTermRecord *Phrase(int g, int row) const;
    void ClearOtherFocus(CGridCtrl *clicked);

    CTreatmentCache &m_cache;
    int m_kind = 4;
    CPhraseTree *m_tree = nullptr;
    QTabBar *m_tabs = nullptr;
    QLabel *m_context = nullptr;
    CGridCtrl *m_grids[kPhraseGrids + 1] = {};
    std::unique_ptr<CGridMgr> m_managers[kPhraseGrids + 1];
    QPushButton *m_newTemplate = nullptr;
    QPushButton *m_deleteTemplate = nullptr;
    CTreatTermRecord *m_shownMinor = nullptr;
    int m_shownKind = 0;
};
