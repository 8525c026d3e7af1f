// The database module on the test bus against a database of each test's
// own, with the visit table the reports read, the charge tables as the charge
// module's upgrade makes them (with the triggers that keep its day summary),
// staff names from the fakes and message boxes captured. Views opened here take the filter the test gives.
#pragma once

#include "baseview.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class ReportTest : public ::testing::Test {
protected:
    ReportTest();
    void SetUp() override;
    void TearDown() override;
    // receipt, detail and repayment through the charge module's own upgrade steps, booking through
    // the booking module's.
    void MakeChargeTables();

    // The patient files the reports read (as the patient module's table names them).
    void MakePatientTable();
    // A visit of table patlog.
    void AddVisit(const QString &doctor, const QString &startPatient, int bOrigin);
    // A first visit seen by doctor, the patient having asked for favorit.
    void AddFirstVisit(const QString &doctor, const QString &startPatient, const QString &favorit);
    // An appointment of half an hour from begin, booked by c3 for items t1 and t2.
    void AddBooking(const QString &patient, const QString &doctor, const QString &begin, int missed,
                    const QString &name = QString());
    static ReportFilter Filter(QDate begin, QDate end, int kind, const QStringList &doctorIds = {});
    // The view filled for the filter.
    template <class View> std::unique_ptr<View> Open(const ReportFilter &filter)
    {
        auto view = std::make_unique<View>();
        view->SetFilter(filter);
        view->InitialUpdate();
        WaitFilled(view.get());
        return view;
    }
    // A list's rows all read and put into its grid.
    static void WaitFilled(CBaseView *view);
    // UTF-8 texts as a row's cells.
    static QStringList Texts(std::initializer_list<const char *> texts);
    // Every data row's texts (the header row left out).
    static QList<QStringList> DataRows(const CBaseView &view);

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    QStringList boxes;
    int bookingsAdded = 0;
    bool started = false;
};
