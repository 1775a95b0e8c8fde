#include <cstdio>

// Until the shell's forms exist the program only says who it is.
int main()
{
    std::printf("Kelvanorix %d.%d.%d.%d\n", KVW_VERSION_MAJOR, KVW_VERSION_MINOR, KVW_VERSION_RELEASE,
                KVW_VERSION_BUILD);
    return 0;
}
