// Start-up, menu, kinds and the print services of the print module.
#include "ombrellemodule.h"

#include "checkright.h"
#include "designer/configprintform.h"
#include "navbutton.h"
#include "printfolders.h"
#include "trace.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QThread>

#include <functional>

namespace {

// Connects the host's events to the print service. At start-up it registers the right, prepares
// the folders and creates the engine; at login it offers a button whose command comes back through
// OnHostCommand and opens the designer. Print requests may arrive on any thread and are carried
// over to the user-interface thread, with the sender held until the work is done. One static
// pointer makes the latest module object reachable from outside.
constexpr int kCommandDesigner = 1;
constexpr uint16_t kSetupGroup = 1;

COmbrelleModule *loadedModule = nullptr;

// Card vouchers print from a worker thread: the dialog and the printer run
// on the user-interface thread while that thread waits.
void OnUiThread(const std::function<void()> &work)
{
    // A blocking call queued to the thread that makes it would wait for itself forever, so work
    // already on that thread, or without an application, runs directly.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
    else
        work();
}

// A printer with a sheet coming out.
QPixmap PrinterPicture()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 70), 1.2));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(QColor(120, 130, 150));
    p.drawRoundedRect(QRectF(4, 12, 24, 11), 2, 2);
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(9, 19, 14, 10));
    return picture;
}

} // namespace

COmbrelleModule::COmbrelleModule(PFN_BUS_SEND busSend, MODULE_HANDLE self) : m_busSend(busSend), m_self(self)
{
    loadedModule = this;
}

COmbrelleModule::~COmbrelleModule()
{
    // Clears the pointer only if it is still this object's, so a module created later stays
    // reachable.
    if (loadedModule == this)
        loadedModule = nullptr;
}

COmbrelleModule *COmbrelleModule::Instance()
{
    return loadedModule;
}

void COmbrelleModule::OnHostInit()
{
    // The right is registered first, and the folders are ready before the engine is created.
    const RIGHT_ITEM right{kRightPrintSetup, "打印管理", 6, "管理"};
    BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    PrintFolders::Prepare();
    m_service.CreateEngine();
}

void COmbrelleModule::OnHostExit()
{
    m_service.DeleteEngine();
}

void COmbrelleModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // The tests run left to right, so the right is checked only for this module's own designer
    // command.
    if (owner != m_self || command != kCommandDesigner || !CheckRight(m_busSend, kRightPrintSetup, true))
        return;
    BusSend<PM_VIEW_OPEN>(m_busSend, &CConfigPrintForm::staticMetaObject, "打印配置");
}

void COmbrelleModule::OnUserLogin()
{
    // Without the right no button is added; OnHostCommand checks again when the command arrives.
    if (!OffersNavEntry(m_busSend, kRightPrintSetup))
        return;
    const NAV_ITEM item{"打印设置", "收费单、会员卡、处方等打印格式的设置", nullptr, m_self, kSetupGroup,
                        kCommandDesigner};
    AddNavButton(m_busSend, NAV_BAR_MENU, item, PrinterPicture());
}

void COmbrelleModule::OnRegisterKind(const char *kind)
{
    if (kind)
        m_kinds << QString::fromUtf8(kind);
}

void COmbrelleModule::OnPrintDocument(PRINT_JOB *job, intptr_t engine)
{
    // Capturing by reference works because OnUiThread returns only after the work has run, so the
    // job and the locals outlive it.
    if (job)
        OnUiThread([&] { m_service.PrintDocument(*job, engine); });
}

void COmbrelleModule::OnNewDataFile(CXmlDomOpt *document, QString *path)
{
    // Only the document is checked here; path is handed on as it came.
    if (document)
        OnUiThread([&] { m_service.NewDataFile(document, path); });
}

void COmbrelleModule::OnPrintBatch(PRINT_BATCH *batch)
{
    if (batch)
        OnUiThread([&] { m_service.PrintBatch(*batch); });
}
