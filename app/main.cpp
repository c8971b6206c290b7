#include <cstdio>
int main() { std::puts("patrol"); return 0; }
