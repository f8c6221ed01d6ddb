// The cost of one frame with five targets and the score line, next to the least a frame can
// cost: filling the 800 x 600 buffer and copying it to the window. Prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "UMain.h"
#include "platform/Clock.h"

namespace {
TTestClock clock;

void StartGame() {
  if (frmPlokPlok) return;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  InstallTestClock(&clock);
  Application.Initialize();
  Application.CreateForm(frmPlokPlok);
  TWobbonList& list = *frmPlokPlok->FWobbons;
  while (list.Count() < TWobbonList::MaxWobbons) {
    list.Items(0).X = 0;
    list.Items(0).Y = 200;
    list.HitTest(10, 210);
  }
  for (int i = 0; i < list.Count(); ++i) {
    list.Items(i).X = 60 + 140 * i;
    list.Items(i).Y = 100 + 60 * i;
    list.Items(i).Fade = static_cast<std::uint8_t>(40 + 50 * i);
  }
  list.Items(2).Kind = wkBonus;
  frmPlokPlok->FScore = 12345;
  frmPlokPlok->FMiss = 678;
}

void ComposeAndCopyFrame(benchmark::State& state) {
  StartGame();
  for (auto _ : state) {
    clock.Count += clock.Frequency;  // each pass a second later: every pass draws
    bool done = true;
    frmPlokPlok->ApplicationIdle(frmPlokPlok, done);
    benchmark::DoNotOptimize(done);
  }
}

void FillAndCopyOnly(benchmark::State& state) {
  StartGame();
  TCanvas& buffer = *frmPlokPlok->FBuffer->Canvas();
  for (auto _ : state) {
    buffer.Brush.Color = clBlack;
    buffer.FillRect(frmPlokPlok->ClientRect());
    frmPlokPlok->Canvas()->Draw(0, 0, *frmPlokPlok->FBuffer);
  }
}

BENCHMARK(ComposeAndCopyFrame);
BENCHMARK(FillAndCopyOnly);

class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) perIteration[run.benchmark_name()] = run.GetAdjustedCPUTime();
  }
  std::map<std::string, double> perIteration;
};
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double frame = reporter.perIteration["ComposeAndCopyFrame"];
  const double floor = reporter.perIteration["FillAndCopyOnly"];
  if (floor > 0) std::printf("frame cost / fill-and-copy cost: %.2fx (goal: at most 1.3x)\n", frame / floor);
  Application.Finalize();
  return 0;
}
