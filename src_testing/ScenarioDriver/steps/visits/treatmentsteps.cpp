// The treatment records: the outpatient log "门诊日志", the record statistics
// "病历统计", a visit record written in "病历信息" and followed in
// "病历追踪", each opened from its menu entry.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QVariant>

namespace {

// Apart from the browser, each caption serves both as the menu entry and as the title the window
// or view is then found by. The browser is opened by the entry "病历" but found as "病历信息".
const QString kTreatLog = QStringLiteral("门诊日志");
const QString kStatistics = QStringLiteral("病历统计");
const QString kTreatmentBrowser = QStringLiteral("病历信息");
const QString kTracking = QStringLiteral("病历追踪");
// The complaints link steps: kComplaint is typed by writeRecord and looked for by trackRecord,
// kOtherComplaint is typed by writeAtFirstDesk and looked for by recordArrives. CardsShow matches
// substrings, so neither text may contain the other.
const QString kComplaint = QStringLiteral("左下后牙冷热刺激痛三天");
const QString kOtherComplaint = QStringLiteral("右上前牙折断一天");

// The record cards are drawn, not made of widgets: the views tell their texts.
bool CardsShow(CDriver &d, const QString &view, const QString &text)
{
    // A view that is absent, or has no such property, gives an empty list, so the result is false
    // and a wait can use this before the view exists.
    const QStringList cards = d.findView(view) ? d.findView(view)->property("cardTexts").toStringList() : QStringList();
    d.note(cards.join(QStringLiteral(" / ")));
    // The line break between cards keeps a text from matching across the end of one card and the
    // start of the next.
    return cards.join(u'\n').contains(text);
}

const StepRegistrar treatLog("open the outpatient log", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("门诊管理"), kTreatLog);
    s.waitFor(QStringLiteral("the dialog ") + kTreatLog, [](CDriver &d) { return d.findWindow(kTreatLog); });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-8-outpatient-log"), d.window(kTreatLog));
        d.keyLater(d.window(kTreatLog), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kTreatLog); });
});

// Opens "病历信息" from its menu entry, adds a record of the shown patient
// with its doctor and complaint, and sees its card.
void WriteRecord(Step &s, const ScenarioPatient &patient, const QString &complaint, const QString &shot)
{
    // The patient is used for this title alone and is not selected here, so it must already be the
    // one shown. An entry window for another patient would not satisfy the wait below.
    const QString entry = Shown(patient.name) + QStringLiteral(" -> 病历");
    OpenFromMenu(s, QStringLiteral("常用功能"), QStringLiteral("病历"));
    s.waitFor(QStringLiteral("the view ") + kTreatmentBrowser, [](CDriver &d) { return d.findView(kTreatmentBrowser); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kTreatmentBrowser), QStringLiteral("新增"))); });
    s.waitFor(QStringLiteral("the entry window ") + entry, [entry](CDriver &d) { return d.findWindow(entry); });
    s.act([entry, complaint, shot](CDriver &d) {
        QWidget *dialog = d.window(entry);
        d.choose(d.child<QComboBox>(dialog, "doctor"), Text(kDoctorName));
        d.typeKeys(d.child<QPlainTextEdit>(dialog, "ZS"), complaint);
        // An empty name means no picture, as writeAtFirstDesk asks for.
        if (!shot.isEmpty())
            d.screenshot(shot, dialog);
        d.clickLater(d.button(dialog, QStringLiteral("保存")));
    });
    s.waitFor(QStringLiteral("the entry window to close"), [entry](CDriver &d) { return !d.findWindow(entry); });
    // The closed window alone does not show that the record reached the browser. An older card
    // with the same complaint would satisfy this too, so the text must be new to the patient's
    // cards.
    s.waitFor(QStringLiteral("the card in ") + kTreatmentBrowser,
              [complaint](CDriver &d) { return CardsShow(d, kTreatmentBrowser, complaint); });
}

const StepRegistrar writeRecord("write a visit record of 欧'阳娜 in 病历", [](Step &s) {
    WriteRecord(s, kPatients[1], kComplaint, QStringLiteral("clinic-day-9-record-entry"));
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-10-record-browser")); });
});

// Two workstations: the second desk shows 王小明's records while the first
// writes one; the card arrives over the workstation messaging.
const StepRegistrar writeAtFirstDesk("write a visit record of 王小明 in 病历", [](Step &s) {
    WriteRecord(s, kPatients[0], kOtherComplaint, QString());
});

// Only opens the view; recordArrives opens nothing itself and needs it open already.
const StepRegistrar openBrowser("open 病历 of 王小明", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), QStringLiteral("病历"));
    s.waitFor(QStringLiteral("the view ") + kTreatmentBrowser, [](CDriver &d) { return d.findView(kTreatmentBrowser); });
});

const StepRegistrar recordArrives("see the record of 王小明 arrive in 病历信息", [](Step &s) {
    // This wait gets its own limit because the card depends on the other desk's writing as well as
    // on the delivery.
    s.within(90).waitFor(QStringLiteral("the other desk's card in ") + kTreatmentBrowser,
                         [](CDriver &d) { return CardsShow(d, kTreatmentBrowser, kOtherComplaint); });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("second-desk-record-browser")); });
});

const StepRegistrar trackRecord("find the record in 病历追踪", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("追踪/回访"), kTracking);
    s.waitFor(QStringLiteral("the view ") + kTracking, [](CDriver &d) { return d.findView(kTracking); });
    // The query runs with whatever filters the view opens with, so these must take in the record
    // from writeRecord.
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kTracking), QStringLiteral("查询"))); });
    s.waitFor(QStringLiteral("today's card in ") + kTracking,
              [](CDriver &d) { return CardsShow(d, kTracking, kComplaint); });
});

const StepRegistrar statistics("count the day's records in 病历统计", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("经营分析"), kStatistics);
    s.waitFor(QStringLiteral("the dialog ") + kStatistics, [](CDriver &d) { return d.findWindow(kStatistics); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kStatistics), QStringLiteral("统计"))); });
    s.waitFor(QStringLiteral("李医生 with one first-visit record"), [](CDriver &d) {
        for (QWidget *grid : d.grids(d.window(kStatistics))) {
            // Row 0 is passed over: with a count of 3, rows 1 and 2 are compared.
            for (int row = 1; row < CDriver::rowCount(grid); ++row) {
                const QStringList cells = CDriver::rowTexts(grid, row);
                d.note(cells.join(u' '));
                // The first row naming the doctor decides, and later rows and grids are not read.
                // The count must be exactly "1", so a second counted record for this doctor would
                // leave the wait unmet. A missing cell reads as empty text.
                if (cells.value(0) == Text(kDoctorName))
                    return cells.value(1) == QStringLiteral("1");
            }
        }
        return false;
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-11-record-statistics"), d.window(kStatistics));
        d.keyLater(d.window(kStatistics), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kStatistics); });
});

} // namespace
