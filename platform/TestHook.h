#pragma once

// Named points inside long units of work where a test can stop the process, to prove that a crash at that
// moment loses nothing, or hold it, to run two programs into each other. Unarmed, which is the normal case,
// a point does nothing. Tests arm points through the environment variable VELMORA_TEST_HOOK,
// "step=action[;step=action…]", where action is one of
//   kill      the process kills itself at once (SIGKILL: no clean-up, like a power cut)
//   pause     writes "paused <step>" on stdout and waits for a line on stdin
//   announce  writes "at <step>" on stdout and goes on
// Only test builds (VELMORA_TESTS) have the points; in the programs of an installation a point is nothing.
namespace platform {

#ifdef VELMORA_TEST_HOOKS
void testHook(const char* step);
#else
inline void testHook(const char*) {}
#endif

} // namespace platform
