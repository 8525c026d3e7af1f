// The patient search edit of the introducer dialogs and the name look-up
// behind a pick.
#pragma once

#include <QString>

class CPindlow;
class QWidget;

namespace IntroducerSearch {

constexpr int kControlId = 32785;

// A search edit over the patients of the quick-lookup cache (the module's
// shared quick-search edit lends its records and layout).
CPindlow *CreateEdit(QWidget *parent);
// PM_PATIENT_GET_NAME; empty for an empty or unknown id.
QString PatientName(const QString &patientId);

} // namespace IntroducerSearch
