// Kind 5: the CDR automation driven through its interface; a fake plays the
// CDR software and records the calls.
#include "devicefixture.h"

#include "cdrlink.h"
#include "messagebox.h"

namespace {

// Writes each call as a line of text into the test's own list, so comparing the list checks calls,
// arguments and order together. The list is held by reference and stays readable after the link
// has dropped the fake.
class CFakeCdr : public ICdrAutomation {
public:
    CFakeCdr(QStringList &calls, bool known, bool failing) : m_calls(calls), m_known(known), m_failing(failing) {}
    void OpenPatients() override { m_calls << "8"; }
    bool PatientExists(const QString &surname, const QString &given, const QString &chart) override
    {
        m_calls << QStringLiteral("100 %1 %2 %3").arg(surname, given, chart);
        // The call is recorded before the throw, so a failing lookup still counts in the list.
        if (m_failing)
            throw CdrAutomationError("未找到患者数据库");
        return m_known;
    }
    // The comma operator records the call first and then yields the value returned.
    bool NewPatient() override { return m_calls << "6", true; }
    void SetNewPatient(const QString &given, const QString &surname, const QString &chart) override
    {
        m_calls << QStringLiteral("N %1 %2 %3").arg(given, surname, chart);
    }
    void AddNewPatient(bool value) override { m_calls << QStringLiteral("104 %1").arg(value); }
    void SetShown(bool shown) override { m_calls << QStringLiteral("1 %1").arg(shown); }
    void Activate() override { m_calls << "7"; }
    // 42 has no meaning of its own; it has to come back in "raise 42", which shows that the window
    // asked for is the one raised.
    int32_t Window() override { return m_calls << "10", 42; }
    void RaiseWindow(int32_t window) override { m_calls << QStringLiteral("raise %1").arg(window); }

private:
    QStringList &m_calls;
    bool m_known;
    bool m_failing;
};

} // namespace

class CdrTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        Configure({{QStringLiteral("Device_Type"), QStringLiteral("5")}});
        Start();
        AddPatient(QStringLiteral("pc"), QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("19900102"), QStringLiteral("C9"));
        SelectPatient(QStringLiteral("pc"), QStringLiteral("王小明"));
    }
    void UseFake(bool known, bool failing = false)
    {
        // The factory runs later, during Acquire, so the two flags are captured by value. The
        // module must already exist, which SetUp sees to.
        module->Cdr()->SetFactory([this, known, failing](int *) { return std::make_unique<CFakeCdr>(calls, known, failing); });
    }
    QStringList calls;
};

TEST_F(CdrTest, AnUnknownPatientIsAddedThenShown)
{
    UseFake(false);
    Acquire();
    // 王小明 is split into surname 王 and given name 小明. The lookup takes the surname first and the
    // new patient the given name first, hence the two orders.
    EXPECT_EQ(calls, (QStringList{"8", QStringLiteral("100 王 小明 C9"), "6", QStringLiteral("N 小明 王 C9"), "104 0", "1 1", "7",
                                  "10", "raise 42"}));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(CdrTest, AKnownPatientIsOnlyShown)
{
    UseFake(true);
    Acquire();
    // The calls that add a patient, from "6" to "104 0", are left out when the lookup succeeds.
    EXPECT_EQ(calls, (QStringList{"8", QStringLiteral("100 王 小明 C9"), "1 1", "7", "10", "raise 42"}));
}

TEST_F(CdrTest, WithoutTheSoftwareOrOnAnAutomationErrorTheUserIsTold)
{
    Acquire();   // the module's own factory: no server here
    EXPECT_EQ(boxes, QStringList{QStringLiteral("没有找到CDR软件,Error = 2")});
    boxes.clear();
    QStringList captions;
    // Replaces the fixture's answerer, which keeps the text alone, because the caption is checked
    // here too.
    SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        boxes << request.text;
        captions << request.caption;
        return QMessageBox::Ok;
    });
    UseFake(false, true);
    Acquire();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("未找到患者数据库")});
    EXPECT_EQ(captions, QStringList{QStringLiteral("COM Error")});
    // The two are "8" and the lookup that threw.
    EXPECT_EQ(calls.size(), 2);   // nothing after the error
}
