// The world of the module's windows under test: all three tables, the
// rights, messaging and staff fakes with two doctors, message boxes
// recorded and answered, and the module object the windows find.
#pragma once

#include "bookingfixture.h"
#include "bookingmodule.h"
#include "testfakes.h"

#include <QMessageBox>

#include <memory>

class QPushButton;
class QWidget;

class BookingViewsTest : public BookingDatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    template <typename T>
    static T *Field(QWidget *window, const char *name)
    {
        return window->findChild<T *>(QString::fromUtf8(name));
    }
    static QPushButton *Button(QWidget *window, const char *text);

    CTestFakes fakes;
    std::unique_ptr<CBookingModule> module;
    WORKER_LIST doctors{{QStringLiteral("d1"), QStringLiteral("李医生")}, {QStringLiteral("d2"), QStringLiteral("王医生")}};
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};
