// Delivery of a command event to HandleCommand, through the platform's walk
// and the framework's one procedure, against a direct virtual call of the
// same HandleCommand, with the heap allocations made per delivery.
//
//   bench_delivery pairs PAIRS    the direct call and each delivery timed in
//                                 turn, the first of each pair alternating;
//                                 one line per pair and case: the case, direct
//                                 ns, delivery ns, allocations per delivery
//   bench_delivery [benchmark flags]   the same as Google benchmarks
#include <Carbon/Carbon.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "AllocationCount.h"
#include "CFBundleInternal.h"
#include "TApplication.h"
#include "testing/TestPlane.h"

namespace {

class BenchApp : public TApplication {
 public:
  BenchApp() : TApplication(CFSTR("MenuBar"), CFSTR("Update")) {}
  bool HandleCommand(const HICommandExtended& inCommand) override {
    benchmark::DoNotOptimize(inCommand.commandID);
    ++handled;
    return true;
  }
  long handled = 0;
};

// One command event, made once and sent again and again.
EventRef MakeCommandEvent() {
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeNone, &event);
  HICommandExtended command{};
  command.commandID = 'bnch';
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
  return event;
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  host::BundleSetMainBundleForTesting(UPDATE_BUNDLE);
  testplane::StartHeadless("");
}

OSStatus PlainHandler(EventHandlerCallRef, EventRef event, void* userData) {
  ++*static_cast<long*>(userData);
  return noErr;
}

// Everything one case needs, made before its timing and undone after.
struct Scene {
  BenchApp app;
  EventRef event = MakeCommandEvent();
  HICommandExtended command{};
  WindowRef window = nullptr;
  EventTargetRef application = GetApplicationEventTarget();
  EventTargetRef windowTarget = nullptr;
  EventHandlerRef plain = nullptr;
  long plainCalls = 0;

  Scene() {
    command.commandID = 'bnch';
    IBNibRef nib = nullptr;
    if (CreateNibReference(CFSTR("Update"), &nib) == noErr) {
      CreateWindowFromNib(nib, CFSTR("MainWindow"), &window);
      DisposeNibReference(nib);
    }
    if (window != nullptr) windowTarget = GetWindowEventTarget(window);
  }
  ~Scene() {
    if (plain != nullptr) RemoveEventHandler(plain);
    if (window != nullptr) DisposeWindow(window);
    ReleaseEvent(event);
  }
  // The walk alone: a plain handler, newest on the application target.
  void InstallPlainHandler() {
    static const EventTypeSpec kTypes[] = {{kEventClassCommand, kEventCommandProcess}};
    InstallEventHandler(application, NewEventHandlerUPP(PlainHandler), 1, kTypes, &plainCalls,
                        &plain);
  }
  void RemovePlainHandler() {
    RemoveEventHandler(plain);
    plain = nullptr;
  }

  void Direct() {
    TApplication* target = &app;
    benchmark::DoNotOptimize(target);
    benchmark::DoNotOptimize(target->HandleCommand(command));
  }
  void ToApplication() { benchmark::DoNotOptimize(SendEventToEventTarget(event, application)); }
  // Sent to a window: its standard handler passes it on to the application.
  void ToWindow() { benchmark::DoNotOptimize(SendEventToEventTarget(event, windowTarget)); }
};

// Nanoseconds per call, over enough calls to last some tens of milliseconds;
// each loop is its own code, with the call inline in it.
template <void (Scene::*kCall)()>
double NanosPerCall(Scene& scene) {
  constexpr long kCalls = 2000000;
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (long i = 0; i < kCalls; ++i) (scene.*kCall)();
  clock_gettime(CLOCK_MONOTONIC, &end);
  double nanos = static_cast<double>(end.tv_sec - start.tv_sec) * 1e9 +
                 static_cast<double>(end.tv_nsec - start.tv_nsec);
  return nanos / kCalls;
}

// The first of each pair alternates between the peer and the case.
template <void (Scene::*kDeliver)()>
void RunPairs(Scene& scene, const char* name, int pairs) {
  NanosPerCall<&Scene::Direct>(scene);
  NanosPerCall<kDeliver>(scene);
  for (int pair = 0; pair < pairs; ++pair) {
    double direct = 0, delivered = 0, allocations = 0;
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == (pair % 2 == 0)) {
        direct = NanosPerCall<&Scene::Direct>(scene);
      } else {
        long before = AllocationCount();
        delivered = NanosPerCall<kDeliver>(scene);
        allocations = static_cast<double>(AllocationCount() - before) / 2000000;
      }
    }
    std::printf("%s %.3f %.3f %.3f\n", name, direct, delivered, allocations);
  }
}

int Pairs(int pairs) {
  Setup();
  Scene scene;
  if (scene.window == nullptr) {
    std::fprintf(stderr, "no window from the nib\n");
    return 1;
  }
  RunPairs<&Scene::ToApplication>(scene, "application", pairs);
  RunPairs<&Scene::ToWindow>(scene, "window", pairs);
  scene.InstallPlainHandler();
  RunPairs<&Scene::ToApplication>(scene, "walk", pairs);
  scene.RemovePlainHandler();
  return 0;
}

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs_per_delivery"] = benchmark::Counter(
      static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}

void RunBenchmark(benchmark::State& state, void (Scene::*deliver)(), bool plain) {
  Setup();
  Scene scene;
  if (plain) scene.InstallPlainHandler();
  long before = AllocationCount();
  for (auto _ : state) (scene.*deliver)();
  ReportAllocations(state, before);
}

void BM_DirectVirtualCall(benchmark::State& state) {
  RunBenchmark(state, &Scene::Direct, false);
}
BENCHMARK(BM_DirectVirtualCall);

void BM_PlatformWalk(benchmark::State& state) {
  RunBenchmark(state, &Scene::ToApplication, true);
}
BENCHMARK(BM_PlatformWalk);

void BM_FrameworkApplicationTarget(benchmark::State& state) {
  RunBenchmark(state, &Scene::ToApplication, false);
}
BENCHMARK(BM_FrameworkApplicationTarget);

void BM_FrameworkWindowTarget(benchmark::State& state) {
  RunBenchmark(state, &Scene::ToWindow, false);
}
BENCHMARK(BM_FrameworkWindowTarget);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "pairs") == 0) return Pairs(std::atoi(argv[2]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
