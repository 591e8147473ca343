// Named counts of what the layer has made and not yet released (event
// retains, nib references, handlers, windows, dialogs, components, handles),
// read by the test plane to prove that what was made was released.
#pragma once

void CounterAdd(const char* name, long delta);
long CounterGet(const char* name);
// The count itself, at an address that stays valid for the process: for a
// count touched on every event delivery, which keeps it at hand.
long* CounterSlot(const char* name);
