/*
 * Carries the user's options between the options file and the running program. LoadOptions reads
 * each value with a default, puts it into the form's objects and the log writer, then sets the
 * menu's check marks from those fields. SaveOptions writes the same keys back, so a key or
 * spelling changed in one must change in the other.
 */
#include "Options.h"

#include <algorithm>

#include "ExtraSettings.h"
#include "Keyboard.h"
#include "LogWriter.h"
#include "PopupMenu.h"
#include "TForm1.h"

namespace quillet {

namespace {

// Bounds of the scrollback ("history/lines"): a line costs 320 bytes.
constexpr int kMaxHistoryLines = 100000;

// Indexed by the EnterSends value, so the order must match that enum.
const char* const kEnterNames[] = {"CR", "CRLF", "LF"};

int EnterIndex(EnterSends e) { return static_cast<int>(e); }

EnterSends EnterFromName(const QString& name) {
  // The match is exact and case-sensitive: "LF" gives index 2, while "lf" falls through to CR.
  for (int i = 0; i < 3; ++i)
    if (name == QLatin1String(kEnterNames[i])) return static_cast<EnterSends>(i);
  return EnterSends::CR;
}

}  // namespace

void LoadOptions(TForm1& form) {
  ExtraSettings s;
  // Out-of-range numbers are pulled in: 250000 becomes 100000 (about 32 MB at 320 bytes a line)
  // and -5 becomes 0. Text that is no number also reads as 0.
  const int lines = std::clamp(s.value("history/lines", History::DefaultCapacity).toInt(), 0, kMaxHistoryLines);
  if (static_cast<std::size_t>(lines) != form.Term.Text.Scrollback.Capacity())
    form.Term.Text.Scrollback.SetCapacity(static_cast<std::size_t>(lines));
  form.Term.Text.LfAlsoReturns = s.value("line/lfAlsoReturns", false).toBool();
  KeyLineOptions& line = form.Keys->Line;
  line.Enter = EnterFromName(s.value("line/enter", "CR").toString());
  // Any value other than exactly "DEL" counts as BS.
  line.BackspaceSendsDel = s.value("line/backspace", "BS").toString() == QLatin1String("DEL");
  line.LocalEcho = s.value("line/localEcho", false).toBool();
  LogFile.Timestamps = s.value("log/timestamps", false).toBool();

  // Done last, so the menu shows the values in force, after clamping and fallbacks.
  PopupMenu1& m = *form.Popup;
  m.MenuItem13A->setChecked(form.Term.Text.LfAlsoReturns);
  m.CheckEnter(EnterIndex(line.Enter));
  m.CheckBackspace(line.BackspaceSendsDel ? 1 : 0);
  m.MenuItem13G->setChecked(line.LocalEcho);
  m.MenuItem2C1->setChecked(LogFile.Timestamps);
}

void SaveOptions(const TForm1& form) {
  ExtraSettings s;
  s.setValue("history/lines", static_cast<int>(form.Term.Text.Scrollback.Capacity()));
  s.setValue("line/lfAlsoReturns", form.Term.Text.LfAlsoReturns);
  const KeyLineOptions& line = form.Keys->Line;
  s.setValue("line/enter", QLatin1String(kEnterNames[EnterIndex(line.Enter)]));
  s.setValue("line/backspace", line.BackspaceSendsDel ? QStringLiteral("DEL") : QStringLiteral("BS"));
  s.setValue("line/localEcho", line.LocalEcho);
  s.setValue("log/timestamps", LogFile.Timestamps);
  // Writes the file now instead of leaving it to the destructor.
  s.sync();
}

}  // namespace quillet
