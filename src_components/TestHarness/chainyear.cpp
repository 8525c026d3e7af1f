// The busy chain's year, table by table: each part names its owner module and
// its statements, written with placeholders because they are full of '%'.
#include "chainyear.h"

#include "chainyearkeep.h"
#include "chainyeartriggers.h"
#include "recordsetlease.h"
#include "testbus.h"
#include "testdatabase.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

// Fills a test database with a year of rows for a chain of branches, at a size the caller chooses.
// Every entry of one static list pairs a bit of the caller's mask with an owner module, its tables
// and its SQL templates, and Placed turns a template into a statement with the options' counts,
// day and branches. LoadOwners comes before a Fill whose upgrade goes over the bus, since the
// owner modules answer there. Fill then widens the buffer pool if asked, upgrades the tables,
// takes a kept copy or runs the statements in list order, and sets the pool back.
struct YearPart {
    // One bit of the mask, tested with &. Entries may share a bit: Staff has two, so that two
    // modules' tables belong to the one part.
    ChainYear::Part part;
    // The module's name as CTestBus::ModulePath takes it. It repeats where a module owns the
    // tables of several parts; Owners drops the repeats.
    const char *owner;
    // In the order they are upgraded. Must not be empty: FillRows reads front() for a failure's
    // message and back() for the timing line, even for an entry without statements.
    std::vector<const char *> tables;
    // Templates run in this order, which matters inside an entry: the counter-receipts are
    // selected from the receipts the statement before them inserted.
    std::vector<const char *> statements;
};

// {last} the year's last day; {pat} the patients; {home:p} patient p's
// branch, where his visits, receipts and the rest are; {br} the branches
// (ELT(1+n%{nbr},{br})); {receipts}, {lines}, {visits}, {bookings} etc. each
// table's rows at the scale; {yday} the day of the year of seq, {ytime} a time
// of that day between 08:00 and 19:59; {spread} stretches a step of seq so
// that the scaled rows still span the year.
const std::vector<YearPart> &YearParts()
{
    // Rows name each other by arithmetic on seq, not by joins, so a formula changed in one
    // statement must be changed in the others. Receipt R<n> belongs to patient P<n%{pat}> and lies
    // n%365 days back; its detail lines and revisits work out the same patient's branch and the
    // same day from r. The start of a numbering counts too: visits run from G0, so the log names
    // G<seq%{visits}>, while bookings run from A1, so it names A<1+seq%{bookings}>. The seq_a_to_b
    // tables are MariaDB's sequences and include both ends.
    static const std::vector<YearPart> parts = {
        // The staff the year's rows name, as the staff editor stores them (its
        // upgrade adds rows to the term table, so that table comes first).
        {ChainYear::Staff, "Ebbisham", {"term"}, {}},
        {ChainYear::Staff, "Stavenor", {"worker"}, {
            "INSERT INTO worker(id,name,no,sex,type,sort,bActive,position,section,branch,sequence) "
            "SELECT concat('D',lpad(seq,2,'0')), concat('医师',lpad(seq,2,'0')), '', ELT(1+seq%2,'男','女'), 0, 1, 1, "
            "'医生', '', '', 1+seq FROM seq_0_to_39 "
            "UNION ALL SELECT concat('N',lpad(seq,2,'0')), concat('护士',lpad(seq,2,'0')), '', '女', 0, 2, 1, '护士', '', "
            "'', 41+seq FROM seq_0_to_19 "
            "UNION ALL SELECT concat('C',lpad(seq,2,'0')), concat('收款',lpad(seq,2,'0')), '', '女', 0, 16, 1, '收款员', "
            "'', '', 61+seq FROM seq_0_to_15",
        }},
        {ChainYear::Patients, "Brenmoor", {"patient"}, {
            // Files opened over three years, record numbers zero-padded.
            "INSERT INTO patient(id,name,spell,sex,birthday,first_date,last_date,first_doctor,last_doctor,mobile,str1,"
            "start_patient,section,howKnow,bOrigin,state) "
            "SELECT concat('P',seq), concat('患者',seq), concat('hz',seq), ELT(1+seq%2,'男','女'), 1950+seq%60, "
            "date_format(d,'%Y%m%d'), date_format(DATE'{last}' - INTERVAL seq%365 DAY,'%Y%m%d'), "
            "concat('D',lpad(seq%40,2,'0')), concat('D',lpad(seq%40,2,'0')), concat('152',20000000+seq), "
            "lpad(seq,8,'0'), date_format(d,'%Y%m%d'), {home:seq}, concat('来源',seq%10), 1, 2 "
            "FROM (SELECT seq, DATE'{last}' - INTERVAL seq%1095 DAY AS d FROM seq_0_to_{patlast}) t",
        }},
        {ChainYear::Visits, "Brenmoor", {"patlog"}, {
            // {vday} a day (768 at scale 1) over the three years back from the last day, 08:00 to
            // 19:56; the last day's visits still open, one in five a first visit.
            "INSERT INTO patlog(id,patient,doctor,section,bOrigin,start_patient,start_doctor,end_doctor,end_patient,"
            "type,time_cure) "
            "SELECT concat('G',seq), concat('P',seq%{pat}), concat('D',lpad(seq%40,2,'0')), {home:seq%{pat}}, "
            "seq%5=0, date_format(t,'%Y-%m-%d %H:%i:%s'), date_format(t + INTERVAL 10 MINUTE,'%Y-%m-%d %H:%i:%s'), "
            "IF(seq < {vday},'',date_format(t + INTERVAL 40 MINUTE,'%Y-%m-%d %H:%i:%s')), "
            "date_format(t + INTERVAL 10 MINUTE,'%Y-%m-%d %H:%i:%s'), 0, 30 "
            "FROM (SELECT seq, DATE'{last}' - INTERVAL seq div {vday} DAY + INTERVAL 28800 + (seq%{vday})*43008 div {vday} "
            "SECOND AS t FROM seq_0_to_{visitlast}) u",
        }},
        {ChainYear::Charges, "Charge", {"receipt", "detail"}, {
            // seq%100: 1-3 priced only, 50 voided; seq%200=7 a refund of another receipt of the same
            // patient (original), as the refunds' review lists them. Payment by seq%5.
            "INSERT INTO receipt(id,fid,Client,Server,Business,Receiver,section,date,oper_time,type,ispayed,iscancel,"
            "original,fee_total,fee_need,payBefore,fee_fact,fact_cash,fact_card,fact_creditcard,banknote,fact_ybcard,"
            "fact_gift,dividend) "
            "SELECT concat('R',seq), lpad(seq,8,'0'), concat('P',seq%{pat}), concat('D',lpad(seq%40,2,'0')), "
            "concat('N',lpad(seq%20,2,'0')), concat('C',lpad(seq%16,2,'0')), {home:seq%{pat}}, "
            "date_format({yday},'%Y%m%d'), {ytime}, IF(seq%200=7,3,0), seq%100 NOT IN (1,2,3), seq%100=50, "
            "IF(seq%200<>7,'',IF(seq>{pat},concat('R',seq-{pat}),IF(seq+{pat}<={receipts},concat('R',seq+{pat}),''))), "
            "t.total*t.sgn, t.need*t.sgn, t.prior*t.sgn, t.fact*t.sgn, IF(seq%5=0,t.fact*t.sgn,0), "
            "IF(seq%5=1,t.fact*t.sgn,0), IF(seq%5=2,t.fact*t.sgn,0), IF(seq%5=2,ELT(1+seq%3,'工行','建行',''),''), "
            "IF(seq%5=3,t.fact*t.sgn,0), IF(seq%5=4,t.fact*t.sgn,0), round(t.fact*t.sgn*0.05,2) "
            "FROM (SELECT seq, 100+seq%500 AS total, 100+seq%500-seq%20 AS need, IF(seq%50=0,30,0) AS prior, "
            "IF(seq%100 IN (1,2,3),0,100+seq%500-seq%20+IF(seq%50=0,30,0)-IF(seq%25=0,50,0)) AS fact, "
            "IF(seq%200=7,-1,1) AS sgn FROM (SELECT CAST(seq AS SIGNED) AS seq FROM seq_1_to_{receipts}) u) t",
            // The counter-receipts of the voided ones.
            "INSERT INTO receipt(id,fid,Client,Server,Business,Receiver,section,date,oper_time,type,ispayed,iscancel,"
            "original,fee_total,fee_need,payBefore,fee_fact,fact_cash,fact_card,fact_creditcard,banknote,fact_ybcard,"
            "fact_gift,dividend) SELECT concat('V',substr(id,2)), concat('V',fid), Client, Server, Business, "
            "Receiver, section, date, oper_time, type, ispayed, 1, id, -fee_total, -fee_need, -payBefore, -fee_fact, "
            "-fact_cash, -fact_card, -fact_creditcard, banknote, -fact_ybcard, -fact_gift, -dividend "
            "FROM receipt WHERE iscancel=1",
            // Two or three lines a receipt, in the receipt's branch and day.
            "INSERT INTO detail(id,receipt,category,name,unit,price,quantity,fee,discount_fee,fact_pay,section,inputdate) "
            "SELECT concat('D',seq), concat('R',r), seq%30, concat('项目',seq%200), '次', 40+seq%100, 1+seq%3, "
            "(40+seq%100)*(1+seq%3), (40+seq%100)*(1+seq%3), (40+seq%100)*(1+seq%3), {home:r%{pat}}, "
            "date_format(DATE'{last}' - INTERVAL r%365 DAY,'%Y-%m-%d 10:00:00') "
            "FROM (SELECT seq, 1+seq%{receipts} AS r FROM seq_1_to_{lines}) t",
        }},
        {ChainYear::Repayments, "Charge", {"repayment"}, {
            // Every tenth receipt pays an earlier line's debt: line D<25n> of receipt R<1+25n%receipts>.
            "INSERT INTO repayment(id,receipt,detail,name,category,repay,fact_pay,section,inputdate) "
            "SELECT concat('Y',seq), concat('R',r), concat('D',25*seq), concat('项目',(25*seq)%200), (25*seq)%30, "
            "concat('R',1+(25*seq)%{receipts}), 20+seq%80, {home:r%{pat}}, "
            "date_format(DATE'{last}' - INTERVAL r%365 DAY,'%Y-%m-%d 10:00:00') "
            "FROM (SELECT seq, 1+seq*10 AS r FROM seq_1_to_{repaylast}) t",
        }},
        {ChainYear::Cards, "Tessimor", {"membercat", "discount_item", "tessimorbase", "tessimoroper", "item_times"}, {
            "INSERT INTO membercat(id,catname,type,feeratio,bActive,bEdit) VALUES('year','年卡',10,90,1,1)",
            "INSERT INTO tessimorbase(id,cardid,code,patientid,name,membercat,curcurrency,state,startdate,lastdate) "
            "SELECT concat('K',seq), '', concat('M',lpad(seq,{cardpad},'0')), concat('P',(seq*3)%{pat}), "
            "concat('患者',(seq*3)%{pat}), 'year', 1000, 1, date_format(DATE'{last}' - INTERVAL 364 DAY,'%Y-%m-%d'), "
            "date_format(DATE'{last}' - INTERVAL 364 DAY,'%Y-%m-%d') FROM seq_0_to_{cardlast}",
            // Every tenth a recharge, the rest paying receipt R<seq> on its day.
            "INSERT INTO tessimoroper(id,cardid,code,operdate,patientid,opertype,operfee,receipt,receiver,cash,section) "
            "SELECT concat('O',seq), concat('K',seq%{cards}), concat('M',lpad(seq%{cards},{cardpad},'0')), {ytime}, "
            "concat('P',((seq%{cards})*3)%{pat}), IF(seq%10=0,2,3), 10+seq%90, IF(seq%10=0,'',concat('R',seq)), "
            "concat('C',lpad(seq%16,2,'0')), IF(seq%10=0,10+seq%90,0), {home:seq%{pat}} FROM seq_1_to_{cardops}",
            "INSERT INTO item_times(id,plan,item,card,cardcode,receipt,times,span,operdate,section) "
            "SELECT concat('U',seq), concat('pl',seq%50), concat('i',seq%400), concat('K',seq%{cards}), "
            "concat('M',lpad(seq%{cards},{cardpad},'0')), concat('R',seq), 1, date_format({yday},'%Y-%m'), {ytime}, "
            "{home:seq%{pat}} FROM seq_1_to_{uses}",
        }},
        {ChainYear::Revisits, "Review", {"review"}, {
            // Two revisits planned from each receipt, a week and two weeks after it.
            "INSERT INTO review(id,patient,doctor,reviewer,treatment_id,treatment_date,review_date,contentment,"
            "firstvisit,visitcon,reason,note,section) "
            "SELECT concat('E',seq), concat('P',r%{pat}), concat('D',lpad(r%40,2,'0')), concat('D',lpad(seq%7,2,'0')), "
            "concat('R',r), date_format(DATE'{last}' - INTERVAL r%365 DAY,'%Y%m%d'), "
            "date_format(DATE'{last}' - INTERVAL r%365 DAY + INTERVAL 7*(1+seq%2) DAY,'%Y%m%d'), "
            "cast(seq%6 as signed)-1, 2, '收费后回访', '', '', {home:r%{pat}} "
            "FROM (SELECT seq, 1+(seq-1) div 2 AS r FROM seq_1_to_{revisits}) t",
        }},
        {ChainYear::LabOrders, "Dunravel", {"task", "task_work"}, {
            "INSERT INTO task(id,jgsid,patient,doctor,plant,date_send,section) SELECT concat('L',seq), concat('J',seq), "
            "concat('P',seq%{pat}), concat('D',lpad(seq%40,2,'0')), concat('lab',seq%5), date_format({yday},'%Y%m%d'), "
            "{home:seq%{pat}} FROM seq_1_to_{laborders}",
            // Four steps an order, a day apart from its sending.
            "INSERT INTO task_work(id,task,Date,Worker,Stage,Time_begin,section) SELECT concat('W',seq), concat('L',o), "
            "date_format(d,'%Y-%m-%d'), concat('D',lpad(seq%40,2,'0')), concat('st',(seq-1)%4), "
            "date_format(d,'%Y-%m-%d 09:00:00'), {home:o%{pat}} "
            "FROM (SELECT seq, o, DATE'{last}' - INTERVAL o%365 DAY + INTERVAL (seq-1)%4 DAY AS d "
            "FROM (SELECT seq, 1+(seq-1) div 4 AS o FROM seq_1_to_{labsteps}) u) t",
        }},
        {ChainYear::Pictures, "Imbrasel", {"picture"}, {
            "INSERT INTO picture(id,owner,date,type,note,ext,Path,graph,section,reference) SELECT concat('I',seq), "
            "concat('P',seq%{pat}), date_format({yday},'%Y%m%d'), '', ' ', 'jpg', "
            "concat(date_format({yday},'%Y\\\\%m\\\\%d\\\\'),md5(seq),'.jpg'), IF(seq%10,'',concat(md5(seq),'.gra')), "
            "{home:seq%{pat}}, '' FROM seq_1_to_{pictures}",
        }},
        {ChainYear::Bookings, "Booking", {"booking"}, {
            // From a year back to two weeks ahead, half-hour blocks; one in five past ones missed.
            // Each booked (time_mark) three days ahead, the ones ahead of the last day on it.
            "INSERT INTO booking(id,patient,name,doctor,date,begin,end,minute,operator,missed,section,state,aim,mobile,"
            "time_mark) SELECT concat('A',seq), concat('P',seq%{pat}), concat('患者',seq%{pat}), "
            "concat('D',lpad(seq%40,2,'0')), date_format(t,'%Y-%m-%d'), date_format(t,'%Y-%m-%d %H:%i:%s'), "
            "date_format(t + INTERVAL 30 MINUTE,'%Y-%m-%d %H:%i:%s'), 30, concat('C',lpad(seq%16,2,'0')), "
            "t >= DATE'{last}' OR seq%5=0, {home:seq%{pat}}, 0, '复诊', concat('152',20000000+seq%{pat}), "
            "date_format(LEAST(t - INTERVAL 3 DAY, DATE'{last}'),'%Y-%m-%d %H:%i:%s') "
            "FROM (SELECT seq, DATE'{last}' + INTERVAL 14 DAY - INTERVAL seq%379 DAY "
            "+ INTERVAL 480 + 30*((seq div 379)%23) MINUTE AS t FROM seq_1_to_{bookings}) u",
        }},
        {ChainYear::Treatments, "Halvick", {"treatment"}, {
            "INSERT INTO treatment(id,patient,doctor,nurse,date,section,bOrigin,ZS,ZD,ZL) SELECT concat('T',seq), "
            "concat('P',seq%{pat}), concat('D',lpad(seq%40,2,'0')), concat('N',lpad(seq%20,2,'0')), "
            "date_format({yday},'%Y%m%d'), {home:seq%{pat}}, seq%5=0, '牙痛', '龋齿', '充填' FROM seq_1_to_{treatments}",
        }},
        {ChainYear::OperationLog, "Log", {"operlog"}, {
            // A change every 31.5 seconds (at scale 1) through the year; all but the last day's carried
            // to the head office.
            "INSERT INTO operlog(date,client,oper,obj,obj_id,note,token,SynChecked,isDeleted,domain) "
            "SELECT date_format(t,'%Y-%m-%d %H:%i:%s'), concat('WS',seq%6), ELT(1+seq%3,'add','modify','delete'), "
            "ELT(1+seq%4,'receipt','patient','patlog','booking'), ELT(1+seq%4,concat('R',1+seq%{receipts}),"
            "concat('P',seq%{pat}),concat('G',seq%{visits}),concat('A',1+seq%{bookings})), '', 0, t < DATE'{last}', 0, "
            "ELT(1+seq%{nbr},{br}) FROM (SELECT seq, DATE'{last}' - INTERVAL 364 DAY "
            "+ INTERVAL (seq*63{spread}) div (2*{scale}) SECOND AS t FROM seq_1_to_{operlog}) u",
        }},
        {ChainYear::TextMessages, "SMS", {"notemsg"}, {
            // One every 105 seconds at scale 1, the last hours' still queued, one in fifty of the rest failed.
            "INSERT INTO notemsg(ID,Text,Number,Box,Date) SELECT concat('S',seq), '您好', '13800000000', "
            "IF(seq>{texts}-{queued},'Send',IF(seq%50,'Sdok','Fail')), "
            "DATE'{last}' - INTERVAL 364 DAY + INTERVAL (seq*105{spread}) div {scale} SECOND FROM seq_1_to_{texts}",
        }},
    };
    return parts;
}

// The placeholders' values: every table's rows at the options' scale.
QList<std::pair<QLatin1String, QString>> Counts(const ChainYear::Options &options)
{
    using ChainYear::Scaled;
    // Only scale applies here. The divisor thins the tables that go through Scaled but leaves the
    // patients as many as the options say.
    const int patients = options.patients * options.scale;
    // At least 1 through Scaled, which the visits' statement needs because it divides by {vday}.
    // At 768 a day the visits stand 43008/768 = 56 seconds apart, the last of the day at 19:55:52.
    const int visitsADay = Scaled(768, options);
    // Three years of visitsADay back from the last day (1093.75 days, 840,000 at scale 1).
    const int visits = visitsADay * 4375 / 4;
    // Cards are numbered from 0, so seq%{cards} in the operations and uses always lands on a card
    // that exists.
    const int cards = Scaled(ChainYear::kCards, options);
    // Held in a variable because the revisits are derived from it: revisit seq belongs to receipt
    // 1+(seq-1) div 2, so twice the receipts gives each exactly two.
    const int receipts = Scaled(ChainYear::kReceipts, options);
    // The steps are four times this: step seq goes to order 1+(seq-1) div 4, so steps 1 to 4
    // belong to L1 and 5 to 8 to L2.
    const int labOrders = Scaled(ChainYear::kLabOrders, options);
    // The messages numbered above {texts}-{queued} stay in the 'Send' box. At scale 1 that is the
    // last 300, at 105 seconds each the final 8.75 hours.
    const int texts = Scaled(ChainYear::kTextMessages, options);
    // Takes 64 bits so that the doubled receipts and fourfold lab orders, multiplied as long long,
    // reach the text unshortened.
    const auto number = [](qint64 n) { return QString::number(n); };
    // The names include their closing brace, so {pat} does not match inside {patlast} and the
    // order of the list is free. {spread} is empty at divisor 1 and otherwise a factor: with
    // divisor 10 it reads *10, so a tenth of the log's rows stand 315 seconds apart instead of
    // 31.5 and still reach across the year.
    return {
        {QLatin1String("{patlast}"), number(patients - 1)},
        {QLatin1String("{pat}"), number(patients)},
        {QLatin1String("{vday}"), number(visitsADay)},
        {QLatin1String("{visitlast}"), number(visits - 1)},
        {QLatin1String("{visits}"), number(visits)},
        {QLatin1String("{receipts}"), number(receipts)},
        {QLatin1String("{lines}"), number(Scaled(ChainYear::kLines, options))},
        {QLatin1String("{repaylast}"), number(Scaled(ChainYear::kRepayments, options))},
        {QLatin1String("{cardlast}"), number(cards - 1)},
        // Card codes M000000 at scale 1, wider only when the numbers need it.
        {QLatin1String("{cardpad}"), number(qMax(6, static_cast<int>(number(cards - 1).size())))},
        {QLatin1String("{cards}"), number(cards)},
        {QLatin1String("{cardops}"), number(Scaled(ChainYear::kCardOperations, options))},
        {QLatin1String("{uses}"), number(Scaled(ChainYear::kDiscountUses, options))},
        // Two a receipt, so that each names a receipt there is.
        {QLatin1String("{revisits}"), number(2LL * receipts)},
        {QLatin1String("{laborders}"), number(labOrders)},
        {QLatin1String("{labsteps}"), number(4LL * labOrders)},
        {QLatin1String("{pictures}"), number(Scaled(ChainYear::kPictures, options))},
        {QLatin1String("{bookings}"), number(Scaled(ChainYear::kBookings, options))},
        {QLatin1String("{treatments}"), number(Scaled(ChainYear::kTreatments, options))},
        {QLatin1String("{operlog}"), number(Scaled(ChainYear::kOperationLog, options))},
        {QLatin1String("{texts}"), number(texts)},
        {QLatin1String("{queued}"), number(Scaled(300, options))},
        {QLatin1String("{spread}"), options.divisor > 1 ? QLatin1Char('*') + number(options.divisor) : QString()},
        {QLatin1String("{scale}"), number(options.scale)},
    };
}

// Makes one template into SQL by plain text replacement, in an order that matters because some
// values hold further placeholders: {ytime} holds {yday}, which holds {last}; {home:...} holds a
// count such as {pat} and brings in {nbr} and {br}. Replacing one of these too early leaves a
// placeholder in the SQL. QString::arg is not used, as it would read the statements' '%' sequences
// as its own markers.
QString Placed(const char *statement, const ChainYear::Options &options)
{
    // An empty branch name becomes '' and counts as a branch like the others, so the list's size
    // and the number of ELT's choices stay equal.
    QStringList quoted;
    for (const QString &branch : options.branches)
        quoted << QLatin1Char('\'') + branch + QLatin1Char('\'');
    // The templates hold Chinese text, hence fromUtf8. ISODate writes the day as yyyy-MM-dd, the
    // form the DATE'...' literals around {last} take.
    QString placed = QString::fromUtf8(statement)
                         .replace(QLatin1String("{ytime}"),
                                  QLatin1String("concat(date_format({yday},'%Y-%m-%d'),' ',lpad(8+seq%12,2,'0'),"
                                                "':',lpad(seq%60,2,'0'),':00')"))
                         .replace(QLatin1String("{yday}"), QLatin1String("(DATE'{last}' - INTERVAL seq%365 DAY)"))
                         .replace(QLatin1String("{last}"), options.lastDay.toString(Qt::ISODate));
    // Has to come before the branch pattern below, whose argument may not contain braces:
    // {home:seq%{pat}} matches only once it reads, with 1000 patients, {home:seq%1000}.
    for (const auto &[name, value] : Counts(options))
        placed.replace(name, value);
    // Step the branch every 200 patients, so that no branch count sharing a factor with the
    // receipts' kinds (seq%100, seq%200) or the doctors (seq%40) leaves a branch without them.
    static const QRegularExpression home(QStringLiteral("\\{home:([^{}]+)\\}"));
    // The argument is put in brackets both times so that an expression like seq%1000 stays whole,
    // and ELT counts from 1. With four branches patient 199 gets choice 1+(199+0)%4 = 4 and
    // patient 200 gets 1+(200+1)%4 = 2, where plain 200%4 would have given choice 1.
    placed.replace(home, QStringLiteral("ELT(1+((\\1)+(\\1) div 200)%{nbr},{br})"));
    // Last, because the branch expression just put in carries both names. The options must list at
    // least one branch: with none, ELT would have no choices and the remainder would be taken by
    // 0.
    return placed.replace(QLatin1String("{nbr}"), QString::number(options.branches.size()))
        .replace(QLatin1String("{br}"), quoted.join(QLatin1Char(',')));
}

} // namespace

namespace ChainYear {

// Rows of a table at the options' scale, rounded down but at least 1, since the statements take
// remainders by these counts. 768 with scale 1 and divisor 10 gives 76; with divisor 1000 it gives
// 1 instead of 0.
int Scaled(int atScaleOne, const Options &options)
{
    // Multiplied in 64 bits before dividing, so a large table at a large scale does not overflow
    // on the way, though the result must fit an int. A divisor of 0 or less counts as 1.
    return qMax<qint64>(1, static_cast<qint64>(atScaleOne) * options.scale / qMax(1, options.divisor));
}

// The tables of the parts in the mask, in the order Fill upgrades them; bits that match no entry
// add nothing.
QStringList Tables(unsigned parts)
{
    QStringList tables;
    for (const YearPart &part : YearParts())
        if (parts & part.part)
            for (const char *table : part.tables)
                tables << QString::fromUtf8(table);
    return tables;
}

// Each module once, at its first place in the list: Patients and Visits together give a single
// Brenmoor.
QStringList Owners(unsigned parts)
{
    QStringList owners;
    // Compared by name because the same owner stands in separate entries, and LoadOwners would
    // otherwise load it once per entry.
    for (const YearPart &part : YearParts())
        if ((parts & part.part) && !owners.contains(QString::fromUtf8(part.owner)))
            owners << QString::fromUtf8(part.owner);
    return owners;
}

// The scale asked for by the environment. Unset, not a whole number, or below 2 all come out as 1,
// so the result can be used as a factor unchecked.
int Scale()
{
    bool given = false;
    const int scale = qEnvironmentVariableIntValue("Q8_YEAR_SCALE", &given);
    return given && scale > 1 ? scale : 1;
}

// The environment's branch count wins over the caller's list; a missing, unreadable or
// non-positive count leaves the caller's list as it is.
QStringList Branches(const QStringList &otherwise)
{
    bool given = false;
    const int count = qEnvironmentVariableIntValue("Q8_YEAR_BRANCHES", &given);
    if (!given || count < 1)
        return otherwise;
    // The branch with the empty name is the first of the count, which is why the loop starts at 1:
    // a count of 3 gives '', B1 and B2.
    QStringList branches = {QString()};
    for (int i = 1; i < count; ++i)
        branches << QStringLiteral("B%1").arg(i);
    return branches;
}

// Loads the owners in list order and stops at the first that fails, with the bus's error printed;
// those loaded before it stay loaded.
bool LoadOwners(unsigned parts)
{
    for (const QString &owner : Owners(parts)) {
        if (!CTestBus::Instance().Load(CTestBus::ModulePath(owner.toUtf8().constData()))) {
            std::printf("%s\n", qPrintable(CTestBus::Instance().LastError()));
            return false;
        }
    }
    return true;
}

// The finished SQL without running it, built by the same Placed call as in FillRows, so it is the
// text a fill with these options would run. FillGrown hands it to ChainYearKeep::Folder.
QStringList Statements(unsigned parts, const Options &options)
{
    QStringList statements;
    for (const YearPart &part : YearParts())
        if (parts & part.part)
            for (const char *statement : part.statements)
                statements << Placed(statement, options);
    return statements;
}

// Not among the parts, so Fill does not run them; they change rows that are already there and
// belong after it. substr(id,2) takes the number out of an id. First visits are the multiples of
// 5, so leaving out those of 25 gives four in five of them a favorit: G5 gets one, G25 does not.
// Every seventh patient gets an assistant, P49 for example D09.
QStringList ReportFigureStatements()
{
    // The bare % signs are SQL remainders; these strings must not go through arg().
    return {QStringLiteral("UPDATE patlog SET favorit=doctor WHERE bOrigin=1 AND substr(id,2)%25<>0"),
            QStringLiteral("UPDATE patient SET assist_doctor=concat('D',lpad(substr(id,2)%40,2,'0')) "
                           "WHERE substr(id,2)%7=0")};
}

// An Upgrade for Fill that leaves the work to whichever loaded module answers for the table. The
// recordset is not used, since the message carries only the table and the version.
void UpgradeOnBus(IDbRecordset *, const char *table)
{
    // Starts at 0, as for a table that does not exist yet. The message needs somewhere to write
    // the version reached; it is not read afterwards.
    int32_t version = 0;
    BusSend<PM_TABLE_UPGRADE>(&CTestBus::BusSend, table, &version);
}

namespace {

// Brings up the tables of the chosen parts through the caller's function, all with one leased
// recordset. The function returns nothing, so false means only that no recordset could be had.
bool UpgradeAll(unsigned parts, const Upgrade &upgrade)
{
    CRecordsetLease rs(&CTestBus::BusSend);
    if (!rs) {
        std::printf("no recordset from the database module\n");
        return false;
    }
    // List order again, so that a table whose upgrade adds rows to another comes after it, as
    // worker does after term.
    for (const YearPart &part : YearParts())
        if (parts & part.part)
            for (const char *table : part.tables)
                upgrade(rs.Get(), table);
    return true;
}

// Runs the chosen parts' statements and prints the time each entry took. The checks are session
// settings, so they affect only statements sent through this same db. Leaving out the uniqueness
// check relies on the ids being built from seq, which does not repeat within a statement.
bool FillRows(CTestDatabase &db, unsigned parts, const Options &options)
{
    // Nothing here needs the server to look for duplicates or parents row by row.
    db.Exec(QStringLiteral("SET SESSION unique_checks=0, foreign_key_checks=0"));
    // Entries without statements pass through as well and print a time near zero.
    for (const YearPart &part : YearParts()) {
        if (!(parts & part.part))
            continue;
        QElapsedTimer timer;
        timer.start();
        for (const char *statement : part.statements) {
            // Placed here, one at a time, so only the statement being run is held as finished
            // text. The message names the entry's first table, whichever of its statements failed.
            if (!db.Exec(Placed(statement, options))) {
                std::printf("filling %s failed: %s\n", part.tables.front(), qPrintable(db.LastError()));
                return false;
            }
        }
        std::printf("  %-12s %6.1f s\n", part.tables.back(), timer.elapsed() / 1000.0);
    }
    // Switched on again because the connection goes on being used after the fill, by the
    // rebuilding of summaries among others.
    db.Exec(QStringLiteral("SET SESSION unique_checks=1, foreign_key_checks=1"));
    return true;
}

// The filled rows' summaries made as a login makes them when their triggers are missing.
bool FillBulk(CTestDatabase &db, unsigned parts, const Options &options)
{
    // Read before they are taken off: this list is what Rearm later works from, and the server no
    // longer has them by then.
    const QList<ChainYearTriggers::Trigger> triggers = ChainYearTriggers::Read(db);
    // The short circuit keeps the order: rows go in only once the triggers are off, so no trigger
    // fires for each inserted row.
    if (!ChainYearTriggers::TakeOff(db, triggers) || !FillRows(db, parts, options))
        return false;
    QElapsedTimer timer;
    timer.start();
    // The caller's own rearm is preferred; otherwise a login is sent over the test bus, which
    // reaches only the modules loaded there.
    const std::function<void()> login = options.rearm ? options.rearm : [] { CTestBus::Instance().Send(PM_USER_LOGIN); };
    const bool rearmed = ChainYearTriggers::Rearm(db, triggers, login);
    if (!triggers.isEmpty())
        std::printf("  %d triggers made again, their summaries rebuilt in %.1f s\n", static_cast<int>(triggers.size()),
                    timer.elapsed() / 1000.0);
    return rearmed;
}

} // namespace

// Sets the server's buffer pool and waits until the change is finished, as the server resizes in
// the background after accepting the statement. The size must be one the server keeps exactly: if
// it rounds the number, the comparison does not come true and the wait ends in false.
bool SetPool(CTestDatabase &db, qint64 bytes)
{
    const QString size = QStringLiteral("select @@innodb_buffer_pool_size");
    // Already that size: no resize is started, which also makes setting the pool back cheap when
    // it was not changed.
    if (db.Value(size).toLongLong() == bytes)
        return true;
    if (!db.Exec(QStringLiteral("SET GLOBAL innodb_buffer_pool_size=%1").arg(bytes)))
        return false;
    // 600 rounds with 100 ms between them, so about a minute plus the time of the queries.
    for (int i = 0; i < 600; ++i) {
        const QString status = db.Value(QStringLiteral("select variable_value from information_schema.global_status "
                                                       "where variable_name='innodb_buffer_pool_resize_status'"));
        // Both are asked for, because the variable may show the new size while the resize is still
        // under way. An empty status, from a server that reports none, leaves the size alone to
        // decide.
        if (db.Value(size).toLongLong() == bytes && (status.isEmpty() || status.startsWith(QLatin1String("Completed"))))
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Empty when the variable is unset; as Options::keep, an empty folder turns keeping off.
QString KeepFolder()
{
    return qEnvironmentVariable("Q8_YEAR_KEEP");
}

namespace {

// The tables are upgraded first in every case, even when a kept copy then supplies the rows.
// Without a copy the rows are filled and, if keeping is on, kept for the next run.
bool FillGrown(CTestDatabase &db, unsigned parts, const Options &options, const Upgrade &upgrade)
{
    if (!UpgradeAll(parts, upgrade))
        return false;
    // Stays empty when keeping is off, and the end of the method tests it for that.
    QString kept;
    if (!options.keep.isEmpty()) {
        // The readable half of the folder's name: scale 2 with 8 branches gives x2-8branches, and
        // divisor 10 adds -div10. The patients and the last day are not in it, but they are in the
        // statements passed along with it.
        const QString size = QStringLiteral("x%1-%2branches").arg(options.scale).arg(options.branches.size())
                             + (options.divisor > 1 ? QStringLiteral("-div%1").arg(options.divisor) : QString());
        kept = ChainYearKeep::Folder(db, options.keep, size, Statements(parts, options));
        // A copy taken ends the work here, with no statements run and no triggers touched. Failed
        // is kept apart from None so that a fill does not start on top of a copy that went wrong.
        switch (ChainYearKeep::Take(db, kept)) {
        case ChainYearKeep::Taken::Taken:
            return true;
        case ChainYearKeep::Taken::Failed:
            return false;
        case ChainYearKeep::Taken::None:
            break;
        }
    }
    if (!(options.bulk ? FillBulk(db, parts, options) : FillRows(db, parts, options)))
        return false;
    // Comes after the bulk fill has made the triggers and summaries again, so the copy is of the
    // finished state. Its outcome does not change the result: the database is filled either way.
    if (!kept.isEmpty())
        ChainYearKeep::Keep(db, kept);
    return true;
}

} // namespace

// The entry point: a fill with the buffer pool enlarged for its duration. The pool is a global
// setting of the server, shared by its other databases, so it is put back afterwards.
bool Fill(CTestDatabase &db, unsigned parts, const Options &options, const Upgrade &upgrade)
{
    const qint64 pool = db.Value(QStringLiteral("select @@innodb_buffer_pool_size")).toLongLong();
    // Only ever raises the pool; a fillPool at or below the present size leaves it alone. The
    // result is not checked, since a smaller pool makes the fill slower but not different.
    if (options.fillPool > pool)
        SetPool(db, options.fillPool);
    // Held rather than returned at once, so that the pool is set back after a failed fill too.
    const bool filled = FillGrown(db, parts, options, upgrade);
    // The same condition as above, so an untouched pool is not set. A failure here is printed but
    // does not turn a good fill into a failed one.
    if (options.fillPool > pool && !SetPool(db, pool))
        std::printf("the buffer pool not set back to %lld bytes\n", pool);
    return filled;
}

} // namespace ChainYear
