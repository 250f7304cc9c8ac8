#pragma once

// Waits at least ms milliseconds in steps of 100 ms while the event loop keeps
// running, so that the window stays usable; ends early when the application quits.
void WaitWithMessages(int ms);
