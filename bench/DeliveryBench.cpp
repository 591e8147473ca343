// Delivery of a command event to HandleCommand, through the platform's walk
// and the framework's one procedure, against a direct virtual call of the
// same HandleCommand. Each figure also reports the heap allocations it made
// per delivery.
#include <Carbon/Carbon.h>
#include <benchmark/benchmark.h>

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

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs_per_delivery"] = benchmark::Counter(
      static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  host::BundleSetMainBundleForTesting(UPDATE_BUNDLE);
  testplane::StartHeadless("");
}

// The peer: the same hook called directly, through the vtable.
void BM_DirectVirtualCall(benchmark::State& state) {
  Setup();
  BenchApp app;
  TApplication* target = &app;
  HICommandExtended command{};
  command.commandID = 'bnch';
  long before = AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(target);
    benchmark::DoNotOptimize(target->HandleCommand(command));
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_DirectVirtualCall);

// The platform's walk alone: a plain handler on the application target.
OSStatus PlainHandler(EventHandlerCallRef, EventRef event, void* userData) {
  ++*static_cast<long*>(userData);
  return noErr;
}

void BM_PlatformWalk(benchmark::State& state) {
  Setup();
  long calls = 0;
  static const EventTypeSpec kTypes[] = {{kEventClassCommand, kEventCommandProcess}};
  EventHandlerUPP proc = NewEventHandlerUPP(PlainHandler);
  EventHandlerRef handler = nullptr;
  InstallEventHandler(GetApplicationEventTarget(), proc, 1, kTypes, &calls, &handler);
  EventRef event = MakeCommandEvent();
  EventTargetRef target = GetApplicationEventTarget();
  long before = AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(SendEventToEventTarget(event, target));
  ReportAllocations(state, before);
  if (calls != static_cast<long>(state.iterations())) state.SkipWithError("handler missed");
  ReleaseEvent(event);
  RemoveEventHandler(handler);
  DisposeEventHandlerUPP(proc);
}
BENCHMARK(BM_PlatformWalk);

// The framework's procedure on the application target, down to HandleCommand.
void BM_FrameworkApplicationTarget(benchmark::State& state) {
  Setup();
  BenchApp app;
  EventRef event = MakeCommandEvent();
  EventTargetRef target = GetApplicationEventTarget();
  long before = AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(SendEventToEventTarget(event, target));
  ReportAllocations(state, before);
  if (app.handled != static_cast<long>(state.iterations())) state.SkipWithError("hook missed");
  ReleaseEvent(event);
}
BENCHMARK(BM_FrameworkApplicationTarget);

// Sent to a window: its standard handler passes it on to the application.
void BM_FrameworkWindowTarget(benchmark::State& state) {
  Setup();
  BenchApp app;
  IBNibRef nib = nullptr;
  WindowRef window = nullptr;
  if (CreateNibReference(CFSTR("Update"), &nib) != noErr ||
      CreateWindowFromNib(nib, CFSTR("MainWindow"), &window) != noErr) {
    state.SkipWithError("no window from the nib");
    for (auto _ : state) {
    }
    return;
  }
  DisposeNibReference(nib);
  EventRef event = MakeCommandEvent();
  EventTargetRef target = GetWindowEventTarget(window);
  long before = AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(SendEventToEventTarget(event, target));
  ReportAllocations(state, before);
  if (app.handled != static_cast<long>(state.iterations())) state.SkipWithError("hook missed");
  ReleaseEvent(event);
  DisposeWindow(window);
}
BENCHMARK(BM_FrameworkWindowTarget);

}  // namespace

BENCHMARK_MAIN();
