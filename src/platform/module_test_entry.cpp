// A module for module_test.cpp to load: its one entry point gives a number
// the test knows.

extern "C" __attribute__((visibility("default"))) int linkloom_test_module_answer() { return 42; }
