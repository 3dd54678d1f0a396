#pragma once
// Counts the calls of the global operator new of the test binary, so that a test can check that a
// per-step query allocates nothing: take allocationCount() before and after the calls.
long allocationCount();
