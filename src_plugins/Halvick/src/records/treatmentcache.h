// The phrase cache and the template cache of the treatment module: detached
// snapshots of every treat_term and template row, filled on first use and
// changed in place by the maintenance dialogs.
#pragma once

#include "templaterecord.h"
#include "treattermrecord.h"

#include <QList>
#include <QString>

class CTreatmentCache {
public:
    CTreatmentCache() = default;
    ~CTreatmentCache();
    CTreatmentCache(const CTreatmentCache &) = delete;
    CTreatmentCache &operator=(const CTreatmentCache &) = delete;

    // With load, fills the list once (without a recordset it stays unfilled
    // and the next call tries again); the cache owns the rows.
    QList<CTreatTermRecord *> &GetTreatTermCache(bool load);
    QList<CTemplateRecord *> &GetTemplateCache(bool load);

    // One above the largest code of the class (1 when it has none).
    int NextTreatTermCode(int classId);
    // One above the largest code of all templates (1 when there are none).
    int NextTemplateCode();
    // The name of the cached phrase with that id; "" when none.
    QString GetTermName(const QString &id);

private:
    QList<CTreatTermRecord *> m_terms;
    QList<CTemplateRecord *> m_templates;
    bool m_termsLoaded = false;
    bool m_templatesLoaded = false;
};
