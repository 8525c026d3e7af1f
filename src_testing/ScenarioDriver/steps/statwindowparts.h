// Moves the charge statistics and log windows share: open one from
// 财务中心 and run it, read the day it counts, close it with a screenshot,
// and export it through the save dialog to a path the day's test reads.
#pragma once

#include "stepparts.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

// The day the window counts, as its picker shows it.
inline QString StatDayShown(CDriver &d, const QString &window, const char *picker)
{
    return d.child<QDateEdit>(d.window(window), picker)->date().toString(QStringLiteral("yyyy-MM-dd"));
}

inline QString StatAmount(const QString &value)
{
    return QString::asprintf("%.2f", value.toDouble());
}

// Opens a statistics window from 财务中心 and runs it with its button.
inline void RunStatistic(Step &s, const QString &entry, const QString &window, const QString &run)
{
    OpenFromMenu(s, QStringLiteral("财务中心"), entry);
    s.waitFor(QStringLiteral("the window ") + window, [window](CDriver &d) { return d.findWindow(window); });
    s.act([window, run](CDriver &d) { d.clickLater(d.button(d.window(window), run)); });
}

inline void CloseStatistic(Step &s, const QString &window, const QString &shot)
{
    s.act([window, shot](CDriver &d) {
        d.screenshot(shot, d.window(window));
        d.window(window)->close();
    });
    s.waitFor(QStringLiteral("the window closed"), [window](CDriver &d) { return !d.findWindow(window); });
}

// The workbook path of the day's shots folder.
inline QString ShotsFile(const QString &name)
{
    return QDir(qEnvironmentVariable("Q8_SCENARIO_SHOTS", QDir::currentPath())).filePath(name);
}

// "导出Excel" of the window, the path typed into the save dialog, "导出完成！" answered.
inline void ExportThroughSaveDialog(Step &s, const QString &window, const QString &path)
{
    s.act([window, path](CDriver &d) {
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        d.clickLater(d.button(d.window(window), QStringLiteral("导出Excel")));
    });
    s.waitFor(QStringLiteral("the save dialog"), [path](CDriver &d) {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return false;
        // Typed into a dialog that is not the active window, Qt's file dialog
        // keeps each folder of the path selected as the name grows, and its
        // accept then opens the first of them instead of saving: a user's
        // keys only ever reach the active window.
        if (QApplication::activeWindow() != dialog) {
            dialog->activateWindow();
            return false;
        }
        d.type(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    });
    AnswerBox(s, QStringLiteral("导出完成！"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the workbook written"), [path](CDriver &) { return QFile::exists(path); });
}
