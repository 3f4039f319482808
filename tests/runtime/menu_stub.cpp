// Stands in for the console's menu program: reports how it was started.
#include <cstdio>
#include <unistd.h>

int main(int, char** argv) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = 0;
    std::printf("menu started as %s in %s\n", argv[0], cwd);
    return 0;
}
