/*
 * Keeps the task pointer and the kind for the dialog's lifetime.
 */
#include "cdlgsmsconfig.h"

CDlgSmsConfig::CDlgSmsConfig(SMS_TASK *task, int kind, QWidget *parent)
    : QDialog(parent)
    , m_task(task)
    , m_kind(kind)
{
}
