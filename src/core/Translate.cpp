#include "core/Translate.h"

#include "core/Globals.h"

QString Translate(const QString& text, bool reverse) {
  if (!CurrentDatabase) return text;
  if (reverse) return ReverseTranslate(text, true);
  if (!UseUserDefinedStrings) return text;
  try {
    const QVariant found = CurrentDb().scalar(
        QStringLiteral("SELECT UserString FROM Translation WHERE OriginalString = ?"), {text}, QVariant(false));
    if (found.typeId() == QMetaType::Bool) {
      // No row yet: record the text for translation later. A key clash or
      // any other failure records nothing.
      if (TraceStrings)
        CurrentDb().execute(QStringLiteral("INSERT INTO Translation (OriginalString, UserString) VALUES (?, '')"),
                                 {text});
      return text;
    }
    const QString user = found.isNull() ? QString() : found.toString();
    return user.isEmpty() ? text : user;
  } catch (...) {
    return text;
  }
}

QString ReverseTranslate(const QString& text, bool force) {
  if (text.isNull()) return text;
  if (!UseUserDefinedStrings && !force) return text;
  // Texts recorded but not yet translated have an empty UserString: an empty
  // entry must not turn into one of them.
  if (text.isEmpty()) return text;
  if (!CurrentDatabase) throw DbError(QStringLiteral("No database is open."));
  const QVariant found = CurrentDb().scalar(
      QStringLiteral("SELECT OriginalString FROM Translation WHERE UserString = ?"), {text});
  return found.isValid() && !found.isNull() ? found.toString() : text;
}
