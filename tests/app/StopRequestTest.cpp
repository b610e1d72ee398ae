// Asking the program to end, in the real main window (offscreen): SIGTERM or a close
// while a dialog is open, a paste runs or a transfer waits; the order of the shutdown;
// a log that cannot be written.
#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTest>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "AppFixture.h"
#include "AppKeyboard.h"
#include "ConnectDialog.h"
#include "CpuHogs.h"
#include "FileDialogs.h"
#include "LogWriter.h"
#include "PaletteEditor.h"
#include "ScreenFont.h"
#include "StopSignals.h"

namespace quillet::testing {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class StopRequest : public AppFixture {
 protected:
  // Processes events until the window has gone through its shutdown, at most `ms`.
  bool WaitUntilClosed(int ms) {
    QElapsedTimer t;
    t.start();
    while (!form_->Destroyed && t.elapsed() < ms) QTest::qWait(10);
    return form_->Destroyed;
  }
  std::string ConfigFile() const { return home_ / "config/Quillet64.cfg"; }
};

// What the modal dialog showed, once it was up.
struct SeenModal {
  bool shown = false;
  QString className;
  QString text;
};

// Raises SIGTERM as soon as a modal dialog is up (and notes which one it was).
void SigtermWhenModal(SeenModal& seen) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, &seen] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    seen.shown = true;
    seen.className = QString::fromLatin1(w->metaObject()->className());
    if (auto* box = qobject_cast<QMessageBox*>(w)) seen.text = box->text();
    poll->stop();
    poll->deleteLater();
    std::raise(SIGTERM);
  });
  poll->start(20);
}

TEST_F(StopRequest, SigtermCancelsEveryKindOfDialogAndThenClosesTheWindow) {
  TForm1* f = form_.get();
  struct Case {
    const char* name;
    std::function<bool()> open;  // true when the dialog ended as accepted
  };
  const std::vector<Case> cases = {
      {"message box", [&f] { f->ShowMessage("\r      hello      \r", false); return false; }},
      {"notice box", [&f] { f->ShowMessage("\r      notice      \r", true); return false; }},
      {"file dialog", [&f] { return AskFileName(f, FileDialog::SaveLog).has_value(); }},
      {"connect dialog", [&f] { return RunConnectDialog(f); }},
      {"palette editor", [&f] { return MenuItem8Click(f, nullptr); }},
      {"input box", [&f] { return f->KeyContext->InputBox("Control String", "enter").has_value(); }},
      {"font dialog", [&f] { return AskScreenFont(f, f->ScreenFont).has_value(); }},
  };
  for (const Case& c : cases) {
    form_.reset();
    form_ = std::make_unique<TForm1>();
    f = form_.get();
    form_->show();
    form_->ApplicationPropertiesActivate();
    CloseOnStopSignals(f);
    SeenModal seen;
    SigtermWhenModal(seen);
    QElapsedTimer t;
    t.start();
    const bool accepted = c.open();
    EXPECT_TRUE(seen.shown) << c.name;
    EXPECT_FALSE(accepted) << c.name;
    EXPECT_TRUE(AppStopRequested.load()) << c.name;
    // Back in the window's own loop, the close goes ahead: settings saved.
    std::filesystem::remove(ConfigFile());
    EXPECT_TRUE(WaitUntilClosed(5000)) << c.name;
    EXPECT_LT(t.elapsed(), 5000) << c.name;
    EXPECT_TRUE(std::filesystem::exists(ConfigFile())) << c.name;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.name;
  }
}

TEST_F(StopRequest, CloseDuringALongPasteEndsItAndTheWindowWithinTheBound) {
  CpuHogs hogs;
  const std::string file = home_ / "long.bas";
  {
    std::ofstream out(file);
    for (int n = 1; n <= 40000; ++n) out << n * 10 << " PRINT \"LINE " << n << "\"\n";
  }
  for (int rep = 0; rep < 5; ++rep) {
    if (rep > 0) {
      form_.reset();
      form_ = std::make_unique<TForm1>();
      form_->show();
      form_->ApplicationPropertiesActivate();
    }
    ConnectPty();
    FileDialogAnswer = [&](FileDialog) { return std::optional<std::string>(file); };
    form_->MenuItem4A1and2Click(true);
    FileDialogAnswer = nullptr;
    ASSERT_NE(PastePos, 0);
    // The device echoes nothing: the paste runs at its own pace, the queue fills.
    QTest::qWait(300);
    QElapsedTimer t;
    t.start();
    form_->close();
    EXPECT_TRUE(WaitUntilClosed(5000)) << rep;
    EXPECT_LT(t.elapsed(), 5000) << rep;
    EXPECT_EQ(PastePos, 0) << rep;
    close(master_);
    master_ = -1;
  }
}

TEST_F(StopRequest, SigtermDuringATransferThatWaitsForTheDeviceEndsItWithoutADialog) {
  CpuHogs hogs;
  for (int rep = 0; rep < 3; ++rep) {
    if (rep > 0) {
      form_.reset();
      form_ = std::make_unique<TForm1>();
      form_->show();
      form_->ApplicationPropertiesActivate();
    }
    CloseOnStopSignals(form_.get());
    ConnectPty();  // nobody answers: the SAVE would retry for half a minute
    bool dialogAsked = false;
    FileDialogAnswer = [&](FileDialog) {
      dialogAsked = true;
      return std::optional<std::string>();
    };
    form_->Term.XModemSaveActive = form_->Term.XModemStartRequest = true;
    QTimer::singleShot(500, [] { std::raise(SIGTERM); });
    QElapsedTimer t;
    t.start();
    form_->Timer3Timer();
    EXPECT_FALSE(form_->Term.XModemSaveActive) << rep;
    EXPECT_TRUE(WaitUntilClosed(5000)) << rep;
    EXPECT_LT(t.elapsed(), 5000) << rep;
    EXPECT_FALSE(dialogAsked) << rep;
    FileDialogAnswer = nullptr;
    close(master_);
    master_ = -1;
  }
}

TEST_F(StopRequest, LoggingIsOffBeforeTheSettingsAreSaved) {
  const std::string log = home_ / "session.log";
  FileDialogAnswer = [&](FileDialog) { return std::optional<std::string>(log); };
  form_->MenuItem2AClick();
  FileDialogAnswer = nullptr;
  ASSERT_TRUE(LogFile.LoggingOn());
  Feed("before close\r\n");
  // The settings cannot be written (their folder is a file): shutdown shows a box, and
  // the main tick goes on inside it.
  std::filesystem::remove_all(home_ / "config");
  WriteFile(home_ / "config", "not a folder");
  bool loggingInBox = true;
  std::string logInBox;
  QString boxText;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    boxText = box->text();
    loggingInBox = LogFile.LoggingOn();
    logInBox = ReadAll(log);  // flushed and closed already
    Feed("inside the box\r\n");
    box->accept();
  });
  form_->close();
  EXPECT_FALSE(boxText.isEmpty());
  EXPECT_FALSE(loggingInBox);
  EXPECT_EQ(logInBox, "before close\r\n");
  EXPECT_EQ(ReadAll(log), "before close\r\n");
  EXPECT_TRUE(form_->Destroyed);
}

TEST_F(StopRequest, LogThatCannotBeWrittenShowsANoticeAndTheLampGoesOut) {
  FileDialogAnswer = [](FileDialog) { return std::optional<std::string>("/dev/full"); };
  form_->MenuItem2AClick();
  FileDialogAnswer = nullptr;
  ASSERT_TRUE(LogFile.LoggingOn());
  Tick();
  EXPECT_TRUE(form_->Label6->isVisible());
  Feed("OK\r\n");
  Tick();
  EXPECT_FALSE(LogFile.LoggingOn());
  EXPECT_FALSE(form_->Label6->isVisible());
  QString text;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      text = box->text();
      box->accept();
    }
  });
  form_->Timer4Timer();
  EXPECT_TRUE(text.contains("Error writing to Log File:")) << text.toStdString();
  EXPECT_TRUE(text.contains("/dev/full")) << text.toStdString();
  EXPECT_TRUE(text.contains("No space left on device")) << text.toStdString();
}

}  // namespace
}  // namespace quillet::testing
