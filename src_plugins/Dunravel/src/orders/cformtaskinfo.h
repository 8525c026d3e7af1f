// The order view "加工单": one tab per lab order of the current patient, the
// editor of the selected order (new, save, delete), its process steps and a
// pane of further restorations or pictures. It follows the current patient
// and the order changes other workstations announce.
#pragma once

#include "bus.h"
#include "orderread.h"
#include "otheritem.h"
#include "patientread.h"
#include "taskinfoform.h"
#include "taskrecord.h"

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QWidget>

class CGridCtrl;
class CGridMgr;
class CQZNImageBox;
class CRemoteRefresh;
class CTaskWorkRecord;
class CTrevassa;
class QComboBox;
class QDateEdit;
class QTabBar;
class QTimeEdit;
struct NM_GRIDVIEW;
struct QZNIMAGE_NOTIFY;
struct TREVASSA_NOTIFY;

class CFormTaskInfo : public QWidget
{
    Q_OBJECT
public:
    // The module's bus and handle, for the views the host creates from the class.
    static void SetModuleBus(PFN_BUS_SEND busSend, MODULE_HANDLE self = nullptr);

    Q_INVOKABLE explicit CFormTaskInfo(QWidget *parent = nullptr);
    ~CFormTaskInfo() override;

    // Once, when the form first shows.
    void OnInitialUpdate();
    // An empty id rebuilds the tabs for the current patient, read on a
    // worker; an order asked for while they are read is shown once they are.
    void ShowOrders(const QString &orderId);
    // The patient's orders are being read: the buttons acting on them are off.
    bool Loading() const { return m_read.Busy(); }
    // An empty id clears and locks the editor.
    void LoadOrder(const QString &orderId);
    void EnableEditor(bool enable);
    // False when the user wanted to save and the save failed.
    bool ConfirmSave();
    void OnNetRecord(const NET_RECORD *record, intptr_t localEcho);
    void RemoteRefresh();

    void NewOrder();
    void SaveOrder();
    void DeleteOrder();
    void OnFieldChanged(int controlId);
    void RecalcFee();
    void ShowFeeAmount(double fee);
    // The further restorations: "添加修复体", "删除修复体" and the grid's edits.
    void AddRestoration();
    // What "确定" in the dialog leads to: a new last row, the fee, modified.
    void AppendRestoration(const OTHER_ITEM &item);
    void RemoveRestoration();
    void OnRestorationNotify(const NM_GRIDVIEW &nm);
    // The process steps: "登记流程", "删除流程", the grid's edits and the
    // step announcements.
    void AddStep();
    void DeleteStep();
    void OnStepNotify(const NM_GRIDVIEW &nm);
    void FillStepRow(CTaskWorkRecord &step, int row);
    void OnStepRecord(const NET_RECORD &record, bool localEcho);
    // The order's pictures: "患者影像", "图像文件", "内窥镜", "删除选中图像",
    // the image box's notices, and a picture the module reports acquired.
    // Pictures the archive was asked for already (on the read's worker) are not asked again.
    void LoadImages(const QHash<QString, PICTURE_FILES> &asked = {});
    void AppendImage(const QString &pictureId);
    void AddAcquiredImage(const char *pictureId);
    void AddPatientImage();
    void AddImageFile();
    void AcquireImage();
    void OnImageNotify(const QZNIMAGE_NOTIFY &nm);
    void RemoveImages();
    // "打印": the warranty card of the order as last loaded or saved.
    void PrintWarrantyCard();

    QWidget *Control(int id) const { return m_controls.value(id); }
    CTrevassa *ToothPicker() const { return m_teeth; }
    CGridCtrl *StepGrid() const { return m_steps; }
    CGridCtrl *Restorations() const { return m_restorations; }
    CQZNImageBox *Images() const { return m_images; }
    CTaskRecord &CurrentOrder() { return m_order; }
    const QStringList &OrderIds() const { return m_orderIds; }
    bool IsModified() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateChildren();
    void Connect();
    void ReadOrders();
    void ShowReadOrders(OrderRead::PatientOrders &read);
    void OrdersNotRead();
    void HoldListButtons();
    void ReleaseListButtons();
    void ShowOrder(const CTaskRecord &order, QList<CTaskWorkRecord> steps, const QHash<QString, PICTURE_FILES> &pictures = {});
    void FillChoiceLists();
    void FillLabs();
    void FillOrderTypes();
    void FillProducts();
    void RefreshCatalogueChoices();
    void FillEditor(bool editable);
    void FillEditorChoices(bool editable);
    void FillEditorDates();
    void ShowFee();
    void UpdateDateLabel(int dateId);
    void SetDatePair(int dateId, int timeId, const QString &date, const QString &time);
    void ReadDatePair(int dateId, int timeId, const char *dateColumn, const char *timeColumn);
    bool CheckChoices();
    void TakeEditorFields();
    void AfterSave(bool wasNew);
    bool LogSave(CTaskRecord &saved, bool wasNew, IDbRecordset *connection);
    double TypedQuantity();
    void RecalcFeeWhileOpen();
    void TakeStepColumnRules();
    int StepRow(const QString &stepId) const;
    bool WriteStepCell(int row, int col);
    void PutBackStepCell(const QString &stepId, int col, bool gone);
    void OnLabChanged();
    void OnProductChanged();
    void OnTeethChanged(const TREVASSA_NOTIFY &notify);
    void OnOrderTabChanged(int index);
    void OnShowOuterToggled(bool checked);
    void OnOrderAdded(const NET_RECORD &record, bool localEcho);
    void OnOrderDeleted(const QString &orderId, bool localEcho);
    void OnOrderChanged(const QString &orderId, bool localEcho);
    void RemoveOrderTab(const QString &orderId, bool localEcho);
    void SelectOrderTab(const QString &orderId);
    void SetModified(bool modified);
    void ShowPane(int index);
    bool ShowPicture(const QString &pictureId);
    bool ShowPictureFiles(const QString &pictureId, const PICTURE_FILES &files);
    // After the archive was asked to delete it: whether the picture is still there.
    bool StillArchived(const QString &pictureId);
    QString CurrentPatientId() const;
    QString ChosenId(int comboId) const;
    void SelectById(int comboId, const QString &id);
    QComboBox *Combo(int id) const;
    QTabBar *Tabs(int id) const;

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_module;
    TaskInfoForm::Controls m_controls;
    CTaskRecord m_order;
    QString m_proposedNumber;   // the number a new order was offered
    QStringList m_orderIds;
    QStringList m_shadeNames;
    QStringList m_stageNames;
    WORKER_LIST m_doctors;
    WORKER_LIST m_salesmen;
    CGridCtrl *m_steps = nullptr;
    CGridMgr *m_stepsMgr = nullptr;
    CGridCtrl *m_restorations = nullptr;
    CGridMgr *m_restorationsMgr = nullptr;
    CQZNImageBox *m_images = nullptr;
    CTrevassa *m_teeth = nullptr;
    CRemoteRefresh *m_remote = nullptr;   // "远程刷新" with its guard
    bool m_initialised = false;
    bool m_editable = false;
    bool m_loading = false;
    bool m_mayEdit = false;
    // A fee typed by hand stands until another product is chosen.
    bool m_feeTyped = false;
    QString m_restorationEditStart;   // the restoration cell being edited, as it began
    // Each step cell being edited (step id, column), as it began: text and name.
    QHash<QPair<QString, int>, QPair<QString, QString>> m_stepEditStart;
    // What the further restorations make of the fee shown.
    double m_restorationsFee = 0;
    bool m_feeClicked = false;
    QString m_wantedOrder;   // asked for while the orders are read
    // The list's buttons, off while it is read, and whether each was on before.
    QHash<int, bool> m_heldButtons;
    CPatientRead m_read;   // its end abandons a read under way
};
