/*
 * Shows the selected patient's records on a glyph page and reloads them on demand. The constructor
 * joins s_open, hooks the entry dialog to the button command and builds the page, after which
 * LoadRecords fills m_rows and refreshes. m_rows is handed to the page by pointer, so each reload
 * reuses that same object. LoadAll walks s_open, which the destructor leaves again.
 */
#include "ckvdiagnoseview.h"

#include "cdlg_diagnose.h"
#include "recordpagedata.h"
#include "treatmentbus.h"
#include "treatmentmodule.h"

#include "selectedpatient.h"

#include <QCoreApplication>
#include <QScrollBar>

QList<CKvDiagnoseView *> CKvDiagnoseView::s_open;

CKvDiagnoseView::CKvDiagnoseView(QWidget *parent)
    : CGlyphView(parent)
    , m_command(this)
{
    setWindowTitle(QStringLiteral("病历信息"));
    s_open.append(this);
    m_command.openEntry = [this](const QString &recordId, int rowIndex) {
        CDlg_Diagnose::Open(recordId, rowIndex, window());
    };
    OnInitialUpdate();
}

CKvDiagnoseView::~CKvDiagnoseView()
{
    s_open.removeAll(this);
}

QString &CKvDiagnoseView::LayoutFolder()
{
    // Initialised at the first call, when the application object must exist already; another
    // folder has to be set before a view is built.
    static QString folder = QCoreApplication::applicationDirPath();
    return folder;
}

void CKvDiagnoseView::OnInitialUpdate()
{
    CreatePage("glyphview", LayoutFolder() + QStringLiteral("/diagnose.xml"), &m_rows);
    for (const char *caption : {"新增", "修改", "删除", "打印"})
        AddButtonCommand(caption, &m_command);
    AddButtonCommand(&m_command);
    m_bPrintAll = 0;
    LoadRecords();
}

void CKvDiagnoseView::LoadRecords()
{
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(TreatmentBus(), &patient, false)) {
        m_rows.ClearRecord();
        RefreshPage(&m_rows);
        return;
    }
    CTreatmentModule *module = CTreatmentModule::Instance();
    const bool newestFirst = module && module->Settings().nOrder;
    if (!RecordPageData::LoadRows(m_rows, patient.id, newestFirst))
        return;
    RefreshPage(&m_rows);
    // Scrolled back first, so that the click below meets the same place of the page after each
    // load.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    // The strip moves to the block under this point, as if the user clicked it.
    OnLButtonDown(QPoint(300, 300));
    OnLButtonUp(QPoint(300, 300));
}

QPoint CKvDiagnoseView::ButtonPoint(const QString &caption) const
{
    ButtonDecorator *strip = GetButtonStrip();
    const QByteArray name = caption.toUtf8();
    Glyph *button = strip && strip->GetDecorator() ? strip->At(name.constData()) : nullptr;
    if (!button)
        return QPoint();
    // Layout units to the viewport: the inverse of ClientToLayout, which is linear.
    const QPoint origin = ClientToLayout(QPoint(0, 0));
    // A far second point keeps whole-number rounding small in the slope: with origin 0 and far
    // 20000, a centre at 500 gives 500 * 10000 / 20000 = 250.
    const QPoint far = ClientToLayout(QPoint(10000, 10000));
    if (far.x() == origin.x() || far.y() == origin.y())
        return QPoint();
    const CRect &r = *button->GetRect();
    const double cx = (r.left + r.right) / 2.0;
    const double cy = (r.top + r.bottom) / 2.0;
    return QPoint(int((cx - origin.x()) * 10000.0 / (far.x() - origin.x())),
                  int((cy - origin.y()) * 10000.0 / (far.y() - origin.y())));
}

void CKvDiagnoseView::LoadAll()
{
    for (CKvDiagnoseView *view : s_open)
        view->LoadRecords();
}
