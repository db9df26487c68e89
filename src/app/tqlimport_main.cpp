#include <cstdio>

int main(int, char**)
{
    std::puts("tqlimport: not built yet");
    return 0;
}
