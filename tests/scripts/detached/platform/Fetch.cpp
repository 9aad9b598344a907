#include <thread>

void fetchInTheBackground() { std::thread([] {}).detach(); }
