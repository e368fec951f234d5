#include <cstdio>

#include "app/logging.hpp"
#include "app/main_sequence.hpp"

int main(int argc, char** argv) {
    tarvine::desktop::app::init_logging();
    auto ran = tarvine::desktop::app::run(argc, argv);
    if (!ran) {
        std::fprintf(stderr, "Error: %s\n", tarvine::desktop::app::debug_rendering(ran.error()).c_str());
        return 1;
    }
    return 0;
}
