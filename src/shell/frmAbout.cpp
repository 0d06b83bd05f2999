/*
 * Builds two small windows around the same version string, AppVersion: a modal box with an OK
 * button, and a frameless splash that closes on a key or a click. Both split the version through
 * one helper, so a short version is filled up alike in each. The box watches its icon with an
 * event filter, and a Control key press there runs a function held in a static slot. Other code
 * has to fill that slot beforehand; while it is empty the key press has no effect.
 */
#include "shell/frmAbout.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "shell/ShellText.h"

namespace {
// Pads with "0" up to three parts, so the callers can index 0 to 2 without a check: "3.1" gives 3,
// 1, 0. An empty version gives an empty first part and two zeros. A fourth part is kept here, but
// the callers do not read it.
QStringList versionParts(const QString& version) {
  QStringList p = version.split('.');
  while (p.size() < 3) p << QStringLiteral("0");
  return p;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

QPixmap programIcon(int size) {
  return QApplication::style()->standardIcon(QStyle::SP_DriveDVDIcon).pixmap(size, size);
}
}  // namespace

QString AboutVersionText(const QString& version) {
  const QStringList p = versionParts(version);
  return ShellTranslate(QStringLiteral("Version")) + " " + p[0] + "." + p[1] + "\r\n\r\n" +
         ShellTranslate(QStringLiteral("Build:")) + " " + p[2];
}

QString SplashVersionText(const QString& version) {
  const QStringList p = versionParts(version);
  return ShellTranslate(QStringLiteral("Version")) + " " + p[0] + "." + p[1];
}

QString SplashBuildText(const QString& version) {
  return ShellTranslate(QStringLiteral("Build:")) + " " + versionParts(version)[2];
}

// The divisions are whole-number ones. An 800 x 600 window at (100, 50) and a 300 x 200 box give x
// = 100 + 400 - 150 = 350 and y = 50 + 200 - 100 = 150.
QRect AboutBoxPlace(const QRect& m, int width, int height) {
  return QRect(m.left() + m.width() / 2 - width / 2, m.top() + m.height() / 3 - height / 2, width, height);
}

// Returned by reference so that the pad's owner can assign to it; being static, the function is
// kept from one About box to the next.
std::function<void()>& frmAbout::EncryptionPad() {
  static std::function<void()> pad;
  return pad;
}

frmAbout::frmAbout(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(ShellTranslate(QStringLiteral("About...")));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* box = new QVBoxLayout(this);
  picIcon_ = label(this, "picIcon", QString());
  picIcon_->setPixmap(programIcon(48));
  // A label takes no focus by default, and without focus it gets no key presses for eventFilter to
  // see.
  picIcon_->setFocusPolicy(Qt::StrongFocus);
  picIcon_->installEventFilter(this);
  auto* title = label(this, "lblTitle", QStringLiteral("Trovalan"));
  QFont f = title->font();
  f.setPointSizeF(f.pointSizeF() * 1.6);
  f.setBold(true);
  title->setFont(f);
  lblVersion_ = label(this, "lblVersion", AboutVersionText(AppVersion));
  auto* line1 = new QFrame(this);
  line1->setObjectName(QStringLiteral("Line1"));
  line1->setFrameShape(QFrame::HLine);
  auto* disclaimer = label(this, "lblDisclaimer", ShellTranslate(QStringLiteral("Contact:")));
  disclaimer->hide();  // no contact address is published
  auto* ok = new QPushButton(ShellTranslate(QStringLiteral("OK")), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* top = new QHBoxLayout;
  top->addWidget(picIcon_);
  auto* texts = new QVBoxLayout;
  texts->addWidget(title);
  texts->addWidget(lblVersion_);
  top->addLayout(texts, 1);
  box->addLayout(top);
  box->addWidget(line1);
  box->addWidget(disclaimer);
  box->addWidget(ok, 0, Qt::AlignRight);
  // The place below is worked out from width() and height(), so the box must have its laid-out
  // size first.
  adjustSize();
  if (owner) setGeometry(AboutBoxPlace(owner->frameGeometry(), width(), height()));
}

bool frmAbout::eventFilter(QObject* watched, QEvent* e) {
  if (watched == picIcon_ && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Control) {
    if (EncryptionPad()) EncryptionPad()();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void ShowAbout(QWidget* owner) {
  frmAbout box(owner);
  box.exec();
}

frmSplash::frmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmSplash"));
  setWindowTitle(QStringLiteral("Trovalan"));  // the name a screen reader gives the window
  // close() deletes the splash, so it must be created with new and not be used once it has closed.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Frame1_ = new QFrame(this);
  Frame1_->setObjectName(QStringLiteral("Frame1"));
  Frame1_->setFrameShape(QFrame::Box);
  // Plain labels ignore mouse presses, which then pass to their parent, so a click on a text
  // inside the frame reaches this filter too.
  Frame1_->installEventFilter(this);
  outer->addWidget(Frame1_);
  auto* box = new QVBoxLayout(Frame1_);
  box->setContentsMargins(24, 18, 24, 18);
  auto* logo = label(Frame1_, "imgLogo", QString());
  logo->setPixmap(programIcon(64));
  auto* product = label(Frame1_, "lblProductName", QStringLiteral("Trovalan"));
  QFont f = product->font();
  f.setPointSizeF(f.pointSizeF() * 2.2);
  f.setBold(true);
  product->setFont(f);
  auto* name = label(Frame1_, "labelTrovalan", QStringLiteral("Trovalan"));
  name->hide();
  auto* version = label(Frame1_, "lblVersion", SplashVersionText(AppVersion));
  auto* build = label(Frame1_, "lblBuild", SplashBuildText(AppVersion));
  auto* loading = label(Frame1_, "labelLoading", ShellTranslate(QStringLiteral("Loading...")));
  auto* beta = label(Frame1_, "labelBeta", QStringLiteral("BETA"));
  beta->hide();
  auto* head = new QHBoxLayout;
  head->addWidget(logo);
  head->addWidget(product, 1);
  box->addLayout(head);
  box->addWidget(name);
  box->addWidget(version);
  box->addWidget(build);
  box->addWidget(beta);
  box->addWidget(loading);
  adjustSize();
  resize(std::max(width(), 360), height());
}

void frmSplash::keyPressEvent(QKeyEvent*) { close(); }

bool frmSplash::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Frame1_ && e->type() == QEvent::MouseButtonPress) {
    close();
    return true;
  }
  return QWidget::eventFilter(watched, e);
}
