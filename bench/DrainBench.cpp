// The receive pipeline at full speed: escape interpreter, graphics interpreter and
// text layer over generated streams, with the text picture brought up to date once
// per 12000 bytes (30 ms of a 4 Mbaud line).  Prints bytes per second and the
// ratio to 400,000 B/s.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <span>

#include "Clock.h"
#include "Rings.h"
#include "Streams.h"
#include "Terminal.h"

namespace quillet::bench {
namespace {

constexpr std::size_t kChunk = 12000;
constexpr double kTargetRate = 400000.0;

class NoReplies : public DeviceReplies {
 public:
  void Reply(std::string_view) override {}
};

void SetScreenFont(Terminal& term) {
  QFont font(QStringLiteral("Monospace"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(16);
  const QFontMetrics m(font);
  term.SetCell(font, m.horizontalAdvance(QLatin1Char('#')), m.height());
}

void Report(benchmark::State& state, std::size_t bytes) {
  const auto total = static_cast<double>(bytes) * static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(total));
  state.counters["x400KB/s"] = benchmark::Counter(total / kTargetRate, benchmark::Counter::kIsRate);
}

void RunStream(benchmark::State& state, const std::string& stream, bool paint = true) {
  NoReplies replies;
  Terminal term(&replies);
  SetScreenFont(term);
  const auto* data = reinterpret_cast<const std::uint8_t*>(stream.data());
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += kChunk) {
      term.Receive(std::span<const std::uint8_t>(data + at, std::min(kChunk, stream.size() - at)));
      if (paint) benchmark::DoNotOptimize(term.Text.Picture().constBits());
      benchmark::DoNotOptimize(term.Graphics.TakeChanged());
    }
  }
  Report(state, stream.size());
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
void BM_Editor(benchmark::State& state) {
  static const std::string stream = EditorStream(8u << 20);
  RunStream(state, stream);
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
  const auto* data = reinterpret_cast<const std::uint8_t*>(stream.data());
  RxDiscard();
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += kChunk) {
      state.PauseTiming();
      RxPut(std::span<const std::uint8_t>(data + at, std::min(kChunk, stream.size() - at)));
      state.ResumeTiming();
      term.Drain(NowMs());
      benchmark::DoNotOptimize(term.Text.Picture().constBits());
    }
  }
  Report(state, stream.size());
}

BENCHMARK(BM_Listing)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ListingNoPicture)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Editor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Graphics)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ListingThroughRxRing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace quillet::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
