// The shared fixture of the module's window tests.
#include "bookingviewsfixture.h"

#include "messagebox.h"

#include <QPushButton>

void BookingViewsTest::SetUp()
{
    BookingDatabaseTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so this check stops the
    // fixture from creating tables after it.
    if (HasFatalFailure())
        return;
    CreateAll();
    fakes.Install(bus);
    bus.AddHandler(PM_STAFF_LIST_ACTIVE, [this](intptr_t, intptr_t b) {
        for (const WORKER_ITEM &doctor : doctors)
            BusArgB<PM_STAFF_LIST_ACTIVE>(b)->push_back(doctor);
    });
    // The answer is read when a box opens, so a test can change it between two boxes.
    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        boxes << request.text;
        return answer;
    });
    module = std::make_unique<CBookingModule>(&CTestBus::BusSend, nullptr);
}

void BookingViewsTest::TearDown()
{
    module.reset();
    // The answerer captures this fixture and must not outlive it.
    SetMessageBoxAnswerer({});
    BookingDatabaseTest::TearDown();
}

QPushButton *BookingViewsTest::Button(QWidget *window, const char *text)
{
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->text() == QString::fromUtf8(text))
            return button;
    return nullptr;
}
