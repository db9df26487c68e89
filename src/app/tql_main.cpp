#include <cstdio>

int main(int, char**)
{
    std::puts("tql: not built yet");
    return 0;
}
