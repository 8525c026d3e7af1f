// The phrase tree's statements on table treat_term (and the templates that
// hang on a category): renaming, marking as usual, deleting a category.
#pragma once

#include <QString>

class CTreatTermRecord;

namespace PhraseData {

// A new category as filled in; false when the table did not take it.
bool InsertTerm(CTreatTermRecord &term);

// The name as it is to be stored (StoredForm already applied).
bool RenameTerm(const QString &id, const QString &name);
bool SetTermSpell(const QString &id, const QString &spell);
// The category, its phrases and its templates, all or none.
bool DeleteCategory(const QString &id);

} // namespace PhraseData
