#pragma once
// Shared pieces of the script-block tests: a block run in a JavaScript
// engine, and golden texts (TRV_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <QJSEngine>

#include "support/TestSupport.h"

// The block run in a JavaScript engine; the value of an expression after it.
struct Script {
  QJSEngine js;
  explicit Script(const QString& block) {
    const QJSValue r = js.evaluate(block);
    EXPECT_FALSE(r.isError()) << r.toString().toStdString();
  }
  QString operator()(const QString& expr) { return js.evaluate(expr).toString(); }
};

inline void expectGolden(const QString& text, const QString& name) {
  const QString path = sourcePath("tests/skins/golden/" + name);
  if (qEnvironmentVariableIsSet("TRV_UPDATE_GOLDEN")) writeBytes(path, text.toUtf8());
  const QByteArray golden = readBytes(path);
  ASSERT_FALSE(golden.isEmpty()) << path.toStdString();
  EXPECT_EQ(text.toStdString(), golden.toStdString()) << name.toStdString();
}
