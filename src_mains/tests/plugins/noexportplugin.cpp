// A library that lacks the PluginInterface export.
extern "C" __attribute__((visibility("default"))) int NotTheEntry() { return 1; }
