#pragma once
// The line form of the skins' script blocks (HEADER_VARS and TRV_HEADER_VARS):
// every statement on a line of its own, a tab before it and CR LF after it,
// constructor bodies with two tabs, arrays as their declaration with the
// count followed by one line per element.
#include <QString>
#include <QStringList>

#include "core/XMLBasic.h"
#include "skins/SkinFiles.h"
#include "skins/SkinValuePlaces.h"

class ScriptBlock {
 public:
  explicit ScriptBlock(bool comments = false) : comments_(comments) {}
  static QString crlf() { return QStringLiteral("\r\n"); }
  // A comment line with an empty line before it (only when comments are on).
  void comment(const QString& title) {
    if (comments_) out_ += crlf() + QStringLiteral("// ") + title + crlf();
  }
  void line(const QString& text, int tabs = 1) { out_ += QString(tabs, QLatin1Char('\t')) + text + crlf(); }
  void var(const QString& name, const QString& value) {
    line(QStringLiteral("var ") + name + QStringLiteral(" = ") + value + QLatin1Char(';'));
  }
  void flag(const QString& name, bool b) { var(name, BoolToText(b, true)); }
  // A string literal in double quotes that reads the text as EscapeJavaScript
  // would have it read (each line end, CR LF or a lone LF, as CR LF), every
  // character but letters, digits and non-ASCII ones written as a "\u"
  // escape (ScriptValueText): wherever a script's reader misjudges the spot,
  // nothing of a value is code, a template substitution or a comment's end,
  // and the block never ends its script element.
  static QString quoted(const QString& text) {
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return QLatin1Char('"') + ScriptValueText(lines) + QLatin1Char('"');
  }
  void str(const QString& name, const QString& text) { var(name, quoted(text)); }
  void constructor(const QString& name, const QStringList& members) {
    line(QStringLiteral("function ") + name + QLatin1Char('(') + members.join(QStringLiteral(", ")) + QLatin1Char(')'));
    line(QStringLiteral("{"));
    for (const QString& m : members) line(QStringLiteral("this.") + m + QStringLiteral(" = ") + m + QLatin1Char(';'), 2);
    line(QStringLiteral("}"));
  }
  // An array: the statement with its count, then the gathered elements.
  void array(const QString& name, const QStringList& elements, const QString& equals = QStringLiteral(" = ")) {
    line(QStringLiteral("var ") + name + equals + QStringLiteral("new Array(") + QString::number(elements.size()) +
         QStringLiteral(");"));
    for (int i = 0; i < elements.size(); ++i)
      line(name + QLatin1Char('[') + QString::number(i) + QStringLiteral("] = ") + elements.at(i) + QLatin1Char(';'));
  }
  // "new Name(a, b, ...)".
  static QString element(const QString& constructor, const QStringList& args) {
    return QStringLiteral("new ") + constructor + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  void raw(const QString& text) { out_ += text; }
  const QString& text() const { return out_; }

 private:
  bool comments_;
  QString out_;
};
