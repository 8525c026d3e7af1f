// Opening the query windows for their commands and keeping the open ones
// current.
#include "storequerywindows.h"

#include "cdlgstatistic.h"
#include "cdlgvaliddatequery.h"
#include "cformprescription.h"
#include "cformpurchase.h"
#include "cformrequisition.h"
#include "cformsheet.h"
#include "cformsheetdoctor.h"
#include "cformsheetpatient.h"
#include "cstoreform.h"

namespace StoreQueryWindows {

namespace {

// Maps command numbers to windows and passes events on to the views already open. Open runs two
// commands as modal dialogs and asks over the bus for the others as views, named by the meta
// object of their class. PassNetRecord and RefreshPatientViews look views up by the same meta
// object and pass over those not found, so no list of open views is kept here.
constexpr int kStockQueryCommand = 1;
constexpr int kSheetCommand = 2;
constexpr int kPrescriptionCommand = 11;
constexpr int kExpiryCommand = 8;
constexpr int kPatientDrugCommand = 12;
constexpr int kDoctorStoreCommand = 14;
constexpr int kRequisitionCommand = 13;
constexpr int kPurchaseCommand = 15;
constexpr int kSupplierCommand = 16;

template <class View>
View *FindView(PFN_BUS_SEND busSend)
{
    QWidget *view = nullptr;
    // The pointer stays null when the message brings no view, and qobject_cast then gives null
    // too, which the callers test for.
    BusSend<PM_VIEW_FIND>(busSend, &View::staticMetaObject, &view);
    return qobject_cast<View *>(view);
}

template <class View>
void OpenView(PFN_BUS_SEND busSend, const char *title)
{
    BusSend<PM_VIEW_OPEN>(busSend, &View::staticMetaObject, title);
}

} // namespace

bool Open(const StoreContext &context, int command)
{
    PFN_BUS_SEND busSend = context.busSend;
    CStoreCache &cache = context.cache;
    switch (command) {
    case kExpiryCommand: {
        CDlgValidDateQuery dialog(busSend, cache);
        // Blocks until the dialog closes, so the dialog can live on the stack. The true that
        // follows means the command was handled, whatever the user chose.
        dialog.exec();
        return true;
    }
    case kSupplierCommand: {
        CDlgStatistic dialog(busSend);
        dialog.exec();
        return true;
    }
    case kStockQueryCommand:
        OpenView<CStoreForm>(busSend, "库存查询");
        return true;
    case kSheetCommand:
        OpenView<CFormSheet>(busSend, "库存单据");
        return true;
    case kPrescriptionCommand:
        OpenView<CFormPrescription>(busSend, "处方管理");
        return true;
    case kPatientDrugCommand:
        OpenView<CFormSheetPatient>(busSend, "患者用药");
        return true;
    case kDoctorStoreCommand:
        OpenView<CFormSheetDoctor>(busSend, "医生库房");
        return true;
    case kRequisitionCommand:
        OpenView<CFormRequisition>(busSend, "申领管理");
        return true;
    case kPurchaseCommand:
        OpenView<CFormPurchase>(busSend, "采购管理");
        return true;
    default:
        return false;
    }
}

void PassNetRecord(PFN_BUS_SEND busSend, const NET_RECORD &record, bool echo)
{
    // Looked up anew for each record, so no pointer is held that a closed view could leave
    // dangling. The tests are separate ifs: a record reaches each of the five views that is open.
    if (CFormSheetDoctor *doctorStore = FindView<CFormSheetDoctor>(busSend))
        doctorStore->OnNetRecord(record);
    if (CStoreForm *stockQuery = FindView<CStoreForm>(busSend))
        stockQuery->OnNetRecord(record);
    if (CFormPrescription *prescriptions = FindView<CFormPrescription>(busSend))
        prescriptions->OnNetRecord(record, echo);
    if (CFormRequisition *requisitions = FindView<CFormRequisition>(busSend))
        requisitions->OnNetRecord(record, echo);
    if (CFormPurchase *purchases = FindView<CFormPurchase>(busSend))
        purchases->OnNetRecord(record, echo);
}

void RefreshPatientViews(PFN_BUS_SEND busSend)
{
    if (CFormSheetPatient *patientDrugs = FindView<CFormSheetPatient>(busSend))
        patientDrugs->ShowPatient();
    if (CFormPrescription *prescriptions = FindView<CFormPrescription>(busSend))
        prescriptions->ShowPatient();
}

} // namespace StoreQueryWindows
