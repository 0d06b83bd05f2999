// The prompt interface: scripted answers for widget tests, and default answers
// (reported on standard error and in the trace log) where nobody can click.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

#include "platform/Prompts.h"
#include "support/TestSupport.h"

namespace {
// Captures what this process writes to standard error between construction and take().
class StderrCapture {
 public:
  StderrCapture() {
    file_.open();
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(file_.handle(), STDERR_FILENO);
  }
  ~StderrCapture() { restore(); }
  QString take() {
    restore();
    file_.seek(0);
    return QString::fromLocal8Bit(file_.readAll());
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  QTemporaryFile file_;
  int saved_ = -1;
};
}  // namespace

TEST(Prompts, WidgetAsksThroughTheScript) {
  QWidget w;
  auto* layout = new QVBoxLayout(&w);
  auto* button = new QPushButton("Delete", &w);
  auto* label = new QLabel(&w);
  layout->addWidget(button);
  layout->addWidget(label);
  QObject::connect(button, &QPushButton::clicked, [&] {
    const MsgResult r = prompts().message("Delete this profile?", MsgButtons::YesNo, MsgIcon::Question, "Delete", {}, &w);
    label->setText(r == MsgResult::Yes ? "deleted" : "kept");
  });
  w.show();

  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  p.button(MsgResult::No);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(label->text(), "kept");
  QTest::mouseClick(button, Qt::LeftButton);  // script empty: the default button
  EXPECT_EQ(label->text(), "deleted");
  ASSERT_EQ(p.asked.size(), 2u);
  EXPECT_EQ(p.asked[0].text, "Delete this profile?");
  EXPECT_EQ(p.asked[0].title, "Delete");
  EXPECT_EQ(p.asked[0].buttons, MsgButtons::YesNo);
}

TEST(Prompts, ScriptedInputCancelDiffersFromEmpty) {
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  p.answer("").cancel();
  const auto empty = prompts().inputText("Name?", "Title", "default");
  const auto cancelled = prompts().inputText("Name?", "Title", "default");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_FALSE(cancelled.has_value());
}

TEST(Prompts, OffscreenProgramAnswersByDefaultAndSaysSo) {
  TempUserData user;
  setPrompts(nullptr);  // the platform's own prompts
  StderrCapture err;
  const MsgResult r = prompts().message("Overwrite the file?", MsgButtons::YesNoCancel, MsgIcon::Question,
                                        "Export", MsgResult::No);
  const auto text = prompts().inputText("Season name", "Add Season", "Season 1");
  const QString file = prompts().openFile("Please select a command file", "", "*.*");
  const QString out = err.take();

  EXPECT_EQ(r, MsgResult::No);
  EXPECT_EQ(text.value_or("<cancel>"), "Season 1");
  EXPECT_TRUE(file.isEmpty());
  EXPECT_TRUE(out.contains("Prompt answered by default: [Export] Overwrite the file? -> No")) << out.toStdString();
  EXPECT_TRUE(out.contains("[Add Season] Season name -> \"Season 1\"")) << out.toStdString();
  EXPECT_TRUE(out.contains("[Please select a command file] file choice -> Cancel")) << out.toStdString();
  EXPECT_TRUE(user.readTrace().contains("[Export] Overwrite the file? -> No"));
}
