// The installation pane as the install goes: the step, the progress bar by
// bytes of the payload and the file being written. While the install works
// the user may act: each time what the pane shows changes, the input that
// waits is taken (a press of Cancel). Cancel is disabled as the game starts
// to be replaced.
#pragma once

#include <Carbon/Carbon.h>

#include <string>

#include "InstallResult.h"

class InstallProgress : public InstallObserver {
 public:
  // The pane's step text, progress bar, file text and Cancel button; the
  // flag the Cancel button sets.
  InstallProgress(ControlRef step, ControlRef bar, ControlRef file, ControlRef cancel,
                  const bool* cancelRequested);

  virtual void StepStarted(InstallStep step) override;
  virtual void Progress(uint64_t done, uint64_t total, const std::string& file) override;
  virtual bool CancelRequested() override { return *mCancelRequested; }

 private:
  ControlRef mStep, mBar, mFile, mCancel;
  const bool* mCancelRequested;
  int mPercent;
  std::string mShownFile;
};

// Sets a static text's text.
void SetStaticText(ControlRef control, const std::string& text);
