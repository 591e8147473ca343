// Showing an install's progress in the installation pane.
#include "InstallProgress.h"

#include "Texts.h"

void SetStaticText(ControlRef control, const std::string& text) {
  if (control == NULL) return;
  CFStringRef string =
      CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
  if (string == NULL) return;
  SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(CFStringRef),
                 &string);
  CFRelease(string);
}

InstallProgress::InstallProgress(ControlRef step, ControlRef bar, ControlRef file,
                                 ControlRef cancel, const bool* cancelRequested)
    : mStep(step),
      mBar(bar),
      mFile(file),
      mCancel(cancel),
      mCancelRequested(cancelRequested),
      mPercent(-1) {}

void InstallProgress::StepStarted(InstallStep step) {
  std::string key = std::string("Step.") + InstallStepName(step);
  SetStaticText(mStep, InstallerText(key.c_str()));
  // From here on the install runs to its end: the pane says so before the
  // exchange, which may take a moment to reach the disk.
  if (step == InstallStep::kReplace) {
    DisableControl(mCancel);
    SetStaticText(mFile, "");
    RunCurrentEventLoop(kEventDurationNoWait);
  }
}

void InstallProgress::Progress(uint64_t done, uint64_t total, const std::string& file) {
  int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
  if (percent == mPercent && file == mShownFile) return;
  mPercent = percent;
  mShownFile = file;
  // The bar counts bytes, in larger units where they would not fit.
  int shift = 0;
  while ((total >> shift) > 0x7FFFFFFF) ++shift;
  SetControl32BitMaximum(mBar, static_cast<SInt32>(total >> shift));
  SetControl32BitValue(mBar, static_cast<SInt32>(done >> shift));
  SetStaticText(mFile, file);
  RunCurrentEventLoop(kEventDurationNoWait);
}
