// Takes the single-instance guard and reports it; a holder then waits to be killed.
#include "single_instance.h"

#include <cstdio>
#include <unistd.h>

int main()
{
    if (!tarn::app::acquireSingleInstance()) {
        std::puts("busy");
        return 0;
    }
    std::puts("held");
    std::fflush(stdout);
    for (;;)
        pause();
}
