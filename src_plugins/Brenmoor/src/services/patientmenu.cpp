// The patient module's rights and entries, in the order they are registered and added.
#include "patientmenu.h"

namespace PatientMenu {

namespace {

constexpr int kPatients = 1;
constexpr int kStatisticsGroup = 8;

// Menu-bar groups of the host.
constexpr uint16_t kDaily = 2;
constexpr uint16_t kCalls = 3;
constexpr uint16_t kReports = 6;

} // namespace

const std::vector<Right> &Rights()
{
    static const std::vector<Right> rights = {
        {kRightBrowse, "患者信息浏览", kPatients},
        {kRightOwnPatients, "只能查看初、复诊医生是自己的患者", kPatients},
        {kRightNewPatient, "新增患者", kPatients},
        {kRightRegister, "挂号", kPatients},
        {172, "修改患者", kPatients},
        {173, "修改初诊医生、日期", kPatients},
        {174, "修改病历号", kPatients},
        {180, "删除患者", kPatients},
        {181, "封存/解封患者档案", kPatients},
        {kRightStatistics, "患者信息统计", kPatients},
        {kRightAdvancedSearch, "患者高级查询", kPatients},
        {kRightBindCard, "绑定磁卡", kPatients},
        {kRightCancelCard, "取消磁卡", kPatients},
        {kRightTriage, "分诊", kPatients},
        {kRightAccept, "接诊", kPatients},
        {kRightReturn, "退诊", kPatients},
        {kRightReferral, "转诊", kPatients},
        {kRightDeleteRegistration, "删除挂号", kPatients},
        {201, "显示患者联系方式(否则*号隐藏)", kPatients},
        {217, "允许对已接诊的挂号进行分诊", kPatients},
        {kRightNewFirstExam, "新增首诊检查", kPatients},
        {219, "修改首诊检查", kPatients},
        {220, "删除首诊检查", kPatients},
        {kRightReferralLog, "查看转诊记录", kStatisticsGroup},
        {kRightRegistrationLog, "查看挂号记录", kStatisticsGroup},
        {kRightWorkStatistics, "医生工作统计", kStatisticsGroup},
    };
    return rights;
}

// Entries of windows still to come stay in the table, not offered, so that
// nobody opens a window that shows nothing.
const std::vector<Entry> &MenuBarEntries()
{
    static const std::vector<Entry> entries = {
        {kAdvancedSearch, kDaily, 2050, "高级查询", "患者信息高级查询", kRightAdvancedSearch, Offer::Always, true},
        {kReadCard, kDaily, 2068, "读磁卡", "读磁卡(F1)", 0, Offer::SelfModeOnly, true},
        {kNewPatient, kDaily, 2057, "初诊挂号", "新增患者/初诊挂号(F2)", kRightNewPatient, Offer::Always, true},
        {kRevisit, kDaily, 2058, "复诊挂号", "复诊挂号(F3)", kRightRegister, Offer::Always, true},
        {kBasicInfo, kDaily, 2019, "患者信息", "患者信息", kRightBrowse, Offer::Always, true},
        {kOralExam, kDaily, 2042, "病历首页", "病历首页", kRightBrowse, Offer::Always, true},
        {kCallerLog, kCalls, 2048, "来电查询", "来电查询", 0, Offer::Caller, true},
        {kRegistrationLog, kReports, 2050, "挂号记录", "挂号记录", kRightRegistrationLog, Offer::NotSelfMode, true},
        {kReferralLog, kReports, 2048, "转诊记录", "转诊记录", kRightReferralLog, Offer::TransLog, true},
        {kDoctorStatistics, kReports, 2019, "工作统计", "医生工作统计", kRightWorkStatistics, Offer::NotSelfMode, true},
        {kFirstVisitAnalysis, kReports, 2019, "初诊分析", "初诊患者点诊、流失分析", kRightWorkStatistics, Offer::Brisko,
         true},
        {kFirstExamStatistics, kReports, 2019, "首诊统计", "首诊检查统计", kRightWorkStatistics, Offer::Brisko, true},
        {kPatientStatistics, kReports, 2019, "患者信息统计", "患者信息统计", kRightStatistics, Offer::NotSelfMode, true},
    };
    return entries;
}

const std::vector<Entry> &LeftBarEntries()
{
    static const std::vector<Entry> entries = {
        {kNewPatient, 0, 2013, nullptr, "新增患者/初诊挂号(F2)", kRightNewPatient, Offer::Always, true},
        {kRevisit, 0, 2014, nullptr, "复诊挂号(F3)", kRightRegister, Offer::Always, true},
        {kFirstExam, 0, 2060, nullptr, "首诊检查", kRightNewFirstExam, Offer::FirstExam, true},
        {kTriage, 0, 2046, nullptr, "分诊", kRightTriage, Offer::Always, true},
        {kDeleteRegistration, 0, 2012, nullptr, "删除挂号记录(并不删除患者)", kRightDeleteRegistration, Offer::Always, true},
        {kCharge, 0, 2016, nullptr, "收费(F4)", kRightNewCharge, Offer::Always, true},
        {kSendSms, 0, 2015, nullptr, "发送短信", kRightSendSms, Offer::Always, true},
        {kNewBooking, 0, 2045, nullptr, "新建预约", kRightNewBooking, Offer::Always, true},
        {kAccept, 0, 2011, nullptr, "接诊", kRightAccept, Offer::Always, true},
        {kReturn, 0, 2010, nullptr, "退诊", kRightReturn, Offer::Always, true},
        {kReferral, 0, 2047, nullptr, "转诊", kRightReferral, Offer::TransLog, true},
        {kFinish, 0, 2034, nullptr, "完成", 0, Offer::Always, true},
        {kReadCard, 0, 2017, nullptr, "读磁卡(F1)", kRightCancelCard, Offer::Always, true},
        {kRefreshWorkList, 0, 2029, nullptr, "刷新工作列表", 0, Offer::Always, true},
    };
    return entries;
}

const std::vector<HotKey> &HotKeys()
{
    static const std::vector<HotKey> keys = {{kReadCard, 0x70}, {kNewPatient, 0x71}, {kRevisit, 0x72}, {kCharge, 0x73}};
    return keys;
}

} // namespace PatientMenu
