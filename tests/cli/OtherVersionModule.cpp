// A network module as another version of the program would build it: its
// one function exported under the name of another version of the interface.
extern "C" __attribute__((visibility("default"))) int quorvane_net_open_checker_0() { return 0; }
