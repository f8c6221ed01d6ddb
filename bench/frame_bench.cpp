// The cost of one frame with five targets and the score line, next to the least a frame can
// cost: filling the buffer and copying it to the window, at display scales 1 and 2 (the buffer
// and the window 1600 x 1200 device pixels). Prints the ratio at each scale.
#include <SDL.h>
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

// The field on a screen of that scale: the back buffer follows at its next frame, and the window
// is the field at device pixels, as the backend makes it on such a screen.
void AtScale(benchmark::State& state) {
  const auto scale = static_cast<double>(state.range(0));
  SetDisplayScale(scale);
  SDL_SetWindowSize(SDL_GetWindowFromID(1), ToDevice(FieldWidth, scale), ToDevice(FieldHeight, scale));
}

void ComposeAndCopyFrame(benchmark::State& state) {
  StartGame();
  AtScale(state);
  for (auto _ : state) {
    clock.Count += clock.Frequency;  // each pass a second later: every pass draws
    bool done = true;
    frmPlokPlok->ApplicationIdle(frmPlokPlok, done);
    benchmark::DoNotOptimize(done);
  }
}

void FillAndCopyOnly(benchmark::State& state) {
  StartGame();
  AtScale(state);
  TCanvas& buffer = *frmPlokPlok->FBuffer->Canvas();
  for (auto _ : state) {
    buffer.Brush.Color = clBlack;
    buffer.FillRect(frmPlokPlok->ClientRect());
    frmPlokPlok->Canvas()->Draw(0, 0, *frmPlokPlok->FBuffer);
  }
}

BENCHMARK(ComposeAndCopyFrame)->Arg(1)->Arg(2);
BENCHMARK(FillAndCopyOnly)->Arg(1)->Arg(2);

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
  for (const char* scale : {"1", "2"}) {
    const double frame = reporter.perIteration[std::string("ComposeAndCopyFrame/") + scale];
    const double floor = reporter.perIteration[std::string("FillAndCopyOnly/") + scale];
    if (floor > 0)
      std::printf("at scale %s: frame cost / fill-and-copy cost: %.2fx (goal: at most 1.3x)\n", scale, frame / floor);
  }
  Application.Finalize();
  return 0;
}
