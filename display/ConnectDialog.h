// The connect dialog "Connect . . .": serial port, rate and frame format for the CONNECT
// action.  Its results go to DialogPort, DialogBaud and DialogFrame (ConnectAction.h).
#pragma once
#include <QComboBox>
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "Clock.h"

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;

namespace quillet {

// Gives the device paths of the serial ports present, sorted, or the single entry
// NoPortsFound.  The dialog asks it again on every drop-down of the port list.
using PortLister = std::function<std::vector<std::string>()>;
// What follows a path in the list, such as "  Pico  E6614C311B" (may be empty).
using PortDescriber = std::function<std::string(const std::string& path)>;

// The mark after a preset port that is not in the list.
inline constexpr const char* NotPresentMark = " (not present)";

// A combo box that announces each opening of its list before it drops down.
class DropDownComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> OnDropDown;
  void showPopup() override;
};

class TForm3 : public QDialog {
 public:
  // lister: where the port list comes from; empty means the ports under /sys/class/tty
  // and the /dev/serial/by-id names, described from sysfs.  describer: the text after
  // each path; empty means none for a given lister.
  explicit TForm3(QWidget* parent = nullptr, PortLister lister = {}, PortDescriber describer = {});

  QWidget* Panel1;
  QLabel *Label1, *Label2, *Label3;
  DropDownComboBox* ComboBox1;  // port
  QComboBox* ComboBox2;         // rate
  QCheckBox* CheckBox1;         // "edit"
  QPushButton *Button1, *Button2;  // Cancel, OK
  QMenu* PopupMenu1;  // frame format, on Label3
  QMenu* PopupMenu2;  // empty, on both combo boxes

  // Handlers.  ComboBoxANYKeyDown sets key to 0 to swallow it.
  void ComboBox1DropDown();
  void ComboBoxANYKeyDown(QObject* sender, int& key);
  void MenuItemClick(QObject* sender);
  void Button1Click();
  // ctrlHeld: Ctrl was down at the click, so wait for the device to be re-plugged.
  void Button2Click(bool ctrlHeld);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FillPortList();
  // The path the port box stands for: the listed entry's path, else the typed text
  // without a "(not present)" mark.
  std::string ChosenPort() const;
  void SelectPort(const std::string& path);
  void SetUpKeyboard();
  void PopUpFrameMenu();
  void ShowFrame();
  void WaitForReplug();
  void BuildFrameMenu();

  PortLister Lister;
  PortDescriber Describer;
};

// The re-plug countdown in Label3: the last four digits of (deadline + 50000 - now) and
// "ms", so it counts 9999ms down to 0000ms.
std::string ReplugCountdown(Stamp deadline, Stamp now);

// The 30 rates of the rate list, in their order.
const std::vector<std::string>& DialogRates();

// Creates the dialog, shows it modally with DialogOpen set, frees it; true on OK.
bool RunConnectDialog(QWidget* parent);
bool RunConnectDialog(QWidget* parent, const PortLister& lister);

}  // namespace quillet
