// See patientdeletion.h.
#include "patientdeletion.h"

#include "patientbus.h"
#include "patientfile.h"
#include "patientnotice.h"

#include "messagebox.h"
#include "savewait.h"

#include <QApplication>

namespace PatientDeletion {

namespace {

QStringList keptRows;   // what the modules kept during one FinishMarked

} // namespace

void OnRowsKept(const char *what, intptr_t)
{
    keptRows << QString::fromUtf8(what ? what : "");
}

Outcome FinishMarked(QWidget *window, const QString &id, const QString &name, QString &failure)
{
    keptRows.clear();
    const QByteArray rawId = id.toUtf8(), rawName = name.toUtf8();
    BusSend<PM_PATIENT_DELETING>(PatientBus(), rawId.constData(), reinterpret_cast<const char8_t *>(rawName.constData()));
    if (!keptRows.isEmpty()) {
        failure = QStringLiteral("患者：%1 的%2没有删除，该患者暂不删除，下次登录时将继续删除。")
                      .arg(name, keptRows.join(QStringLiteral("、")));
        return Outcome::RowsKept;
    }
    const QHash<QString, QString> doctorNames = PatientFile::RegistrationDoctorNames(id);
    PatientFile::DeletedPatient gone;
    CSaveWait wait(window, PatientBus());
    using Result = PatientFile::DeleteResult;
    switch (wait.RunFor<Result>([&] { return PatientFile::DeleteStored(id, name, doctorNames, gone); },
                                {Result::Failed, Result::NoConnection})) {
    case Result::Deleted:
        PatientFile::TellDeleted(id, gone);
        return Outcome::Deleted;
    case Result::NotFound:   // another desk finished it
        return Outcome::Deleted;
    case Result::Failed:
    case Result::NoConnection:
        break;
    }
    failure = wait.ServerTrouble() ? wait.FailureText() : OperationFailedText();
    return Outcome::Failed;
}

void FinishLeftOver()
{
    QList<PatientFile::MarkedPatient> marked;
    if (!PatientFile::ReadMarkedForDeletion(marked) || marked.isEmpty())
        return;
    QStringList done, left;
    for (const PatientFile::MarkedPatient &patient : marked) {
        QString failure;
        if (FinishMarked(QApplication::activeWindow(), patient.id, patient.name, failure) == Outcome::Deleted)
            done << patient.name;
        else
            left << (failure.isEmpty() ? patient.name : failure);
    }
    QString text;
    if (!done.isEmpty())
        text = QStringLiteral("上次未完成的患者删除已完成：%1").arg(done.join(QStringLiteral("、")));
    if (!left.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) +
                QStringLiteral("以下患者仍未删除完，下次登录时将继续：\n%1").arg(left.join(QLatin1Char('\n')));
    ShowMessageBox(text, QStringLiteral("提示"));
}

} // namespace PatientDeletion
