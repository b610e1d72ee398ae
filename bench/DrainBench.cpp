// The receive pipeline at full speed: escape interpreter, graphics interpreter and
// text layer over generated streams, with the changed rows painted into the window's
// pixels once per 6000 bytes (one 15 ms main tick of a 4 Mbaud line, 400,000 B/s).  Prints bytes
// per second and the ratio to 400,000 B/s.  The scrollback has its default capacity
// and is full (every scroll evicts a line) except in the ...NoHistory runs.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "Clock.h"
#include "PlotData.h"
#include "Rings.h"
#include "Streams.h"
#include "Terminal.h"

namespace quillet::bench {
namespace {

// One main tick's worth: 15 ms at 400,000 B/s.  (12,000 bytes would be the drain's
// 30 ms limit, not the cadence at which the picture is brought up to date.)
constexpr std::size_t kChunk = 6000;
constexpr double kTargetRate = 400000.0;

class NoReplies : public DeviceReplies {
 public:
  void Reply(std::string_view) override {}
};

// pixelRatio 2: the text picture of a high-density screen (four times the pixels).
void SetScreenFont(Terminal& term, int pixelRatio = 1) {
  QFont font(QStringLiteral("Monospace"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(16);
  const QFontMetrics m(font);
  term.SetCell(font, m.horizontalAdvance(QLatin1Char('#')), m.height(), pixelRatio);
}

// The window's pixels as the program keeps them: after each tick's drain the rows
// whose cells changed are painted straight into them.
class WindowPixels {
 public:
  void Show(TextLayer& text) {
    const int w = text.CellWidth * TextLayer::Columns, h = text.CellHeight * TextLayer::Rows;
    if (pixels_.width() != w || pixels_.height() != h) pixels_ = QImage(w, h, QImage::Format_RGB32);
    if (!text.TakeChangedCells(spans_)) return;
    auto* bits = reinterpret_cast<std::uint32_t*>(pixels_.bits());
    const auto stride = static_cast<std::size_t>(pixels_.bytesPerLine()) / 4;
    for (int r = 0; r < TextLayer::Rows; ++r) {
      const auto& span = spans_[static_cast<std::size_t>(r)];
      if (span.first <= span.last) text.PaintCellsAt(bits, stride, r, r, span.first, span.last);
    }
    benchmark::DoNotOptimize(pixels_.constBits());
  }

 private:
  QImage pixels_;
  std::array<TextLayer::ColumnSpan, TextLayer::Rows> spans_;
};

void Report(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * static_cast<std::int64_t>(state.iterations()));
}

// history: the scrollback's capacity; -1 leaves the default.  A kept scrollback
// is filled before the timing starts, so that every scroll evicts a line.
void RunStream(benchmark::State& state, const std::string& stream, bool paint = true, int pixelRatio = 1,
               int history = -1) {
  NoReplies replies;
  Terminal term(&replies);
  SetScreenFont(term, pixelRatio);
  if (history >= 0) term.Text.Scrollback.SetCapacity(static_cast<std::size_t>(history));
  WindowPixels window;
  const auto* data = reinterpret_cast<const std::uint8_t*>(stream.data());
  // (A stream whose scrolls never reach row 1 cannot fill it: a few passes at most.)
  for (int pass = 0; pass < 8 && term.Text.Scrollback.Size() < term.Text.Scrollback.Capacity(); ++pass)
    term.Receive(std::span<const std::uint8_t>(data, stream.size()));
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += kChunk) {
      term.Receive(std::span<const std::uint8_t>(data + at, std::min(kChunk, stream.size() - at)));
      if (paint) window.Show(term.Text);
      benchmark::DoNotOptimize(term.Graphics.TakeChanged());
    }
  }
  Report(state, stream.size());
}
// The plot window open (its tap copies every shown line) or closed: its lines are
// read once per chunk as the main tick does, untimed (that is the plot window's work,
// not the receive path's); the closed run stops the clock as often, to compare fairly.
void RunPlotStream(benchmark::State& state, const std::string& stream, bool open) {
  NoReplies replies;
  Terminal term(&replies);
  SetScreenFont(term, 1);
  PlotData plot;
  if (open) term.Text.SetShownTap(&plot);
  WindowPixels window;
  const auto* data = reinterpret_cast<const std::uint8_t*>(stream.data());
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += kChunk) {
      term.Receive(std::span<const std::uint8_t>(data + at, std::min(kChunk, stream.size() - at)));
      window.Show(term.Text);
      benchmark::DoNotOptimize(term.Graphics.TakeChanged());
      state.PauseTiming();
      plot.ReadPending();
      state.ResumeTiming();
    }
  }
  Report(state, stream.size());
}
void BM_ListingPlotClosed(benchmark::State& state) {
  static const std::string stream = ListingStream(8u << 20);
  RunPlotStream(state, stream, false);
}
void BM_ListingPlotOpen(benchmark::State& state) {
  static const std::string stream = ListingStream(8u << 20);
  RunPlotStream(state, stream, true);
}
void BM_EditorPlotClosed(benchmark::State& state) {
  static const std::string stream = EditorStream(8u << 20);
  RunPlotStream(state, stream, false);
}
void BM_EditorPlotOpen(benchmark::State& state) {
  static const std::string stream = EditorStream(8u << 20);
  RunPlotStream(state, stream, true);
}


void BM_Listing(benchmark::State& state) {
  static const std::string stream = ListingStream(8u << 20);
  RunStream(state, stream);
}
// The same without any painting: how the interpreters and cell records alone fare.
void BM_ListingNoPicture(benchmark::State& state) {
  static const std::string stream = ListingStream(8u << 20);
  RunStream(state, stream, false);
}
// The editor likewise: its interpreter work (cursor addressing, erase, insert and
// delete, the region) without the painting.
void BM_EditorNoPicture(benchmark::State& state) {
  static const std::string stream = EditorStream(8u << 20);
  RunStream(state, stream, false);
}
void BM_Editor(benchmark::State& state) {
  static const std::string stream = EditorStream(8u << 20);
  RunStream(state, stream);
}
// The listing and the editor with no scrollback at all: the cost of keeping one
// (full and evicting above) is the difference.
void BM_ListingNoHistory(benchmark::State& state) {
  static const std::string stream = ListingStream(8u << 20);
  RunStream(state, stream, true, 1, 0);
}
void BM_EditorNoHistory(benchmark::State& state) {
  static const std::string stream = EditorStream(8u << 20);
  RunStream(state, stream, true, 1, 0);
}
// Scale 2 beside the targets, which are set for scale 1.
void BM_ListingScale2(benchmark::State& state) {
  static const std::string stream = ListingStream(8u << 20);
  RunStream(state, stream, true, 2);
}
void BM_EditorScale2(benchmark::State& state) {
  static const std::string stream = EditorStream(8u << 20);
  RunStream(state, stream, true, 2);
}
void BM_Graphics(benchmark::State& state) {
  static const std::string stream = GraphicsStream(2u << 20);
  RunStream(state, stream);
}

// The listing through RxRing and the main tick's drain (filling the ring is not timed).
void BM_ListingThroughRxRing(benchmark::State& state) {
  static const std::string stream = ListingStream(8u << 20);
  NoReplies replies;
  Terminal term(&replies);
  SetScreenFont(term);
  WindowPixels window;
  const auto* data = reinterpret_cast<const std::uint8_t*>(stream.data());
  RxDiscard();
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += kChunk) {
      state.PauseTiming();
      RxPut(std::span<const std::uint8_t>(data + at, std::min(kChunk, stream.size() - at)));
      state.ResumeTiming();
      term.Drain(NowMs());
      window.Show(term.Text);
    }
  }
  Report(state, stream.size());
}

// Five runs each, reported as mean, median and spread: the machine may be shared.
#define QUILLET_DRAIN_BENCHMARK(fn) \
  BENCHMARK(fn)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true)

QUILLET_DRAIN_BENCHMARK(BM_Listing);
QUILLET_DRAIN_BENCHMARK(BM_ListingNoPicture);
QUILLET_DRAIN_BENCHMARK(BM_Editor);
QUILLET_DRAIN_BENCHMARK(BM_EditorNoPicture);
QUILLET_DRAIN_BENCHMARK(BM_ListingNoHistory);
QUILLET_DRAIN_BENCHMARK(BM_EditorNoHistory);
QUILLET_DRAIN_BENCHMARK(BM_ListingPlotClosed);
QUILLET_DRAIN_BENCHMARK(BM_ListingPlotOpen);
QUILLET_DRAIN_BENCHMARK(BM_EditorPlotClosed);
QUILLET_DRAIN_BENCHMARK(BM_EditorPlotOpen);
QUILLET_DRAIN_BENCHMARK(BM_Graphics);
QUILLET_DRAIN_BENCHMARK(BM_ListingThroughRxRing);
QUILLET_DRAIN_BENCHMARK(BM_ListingScale2);
QUILLET_DRAIN_BENCHMARK(BM_EditorScale2);

// After the usual table: bytes per second of each stream (median of the runs)
// and the ratio to 400,000 B/s (a 4 Mbaud line).
class RateReporter : public benchmark::ConsoleReporter {
 public:
  RateReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      const auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      char line[200];
      std::snprintf(line, sizeof line, "%-26s %8.1f MB/s  = %6.1f x 400000 B/s", run.run_name.function_name.c_str(),
                    it->second.value / 1e6, it->second.value / kTargetRate);
      lines_.emplace_back(line);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nmedian of 5 runs, text picture updated every %zu bytes:\n", kChunk);
    for (const std::string& line : lines_) std::printf("  %s\n", line.c_str());
  }

 private:
  std::vector<std::string> lines_;
};

}  // namespace
}  // namespace quillet::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quillet::bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
