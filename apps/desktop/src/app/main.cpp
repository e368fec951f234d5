#include "app/logging.hpp"
#include "app/main_sequence.hpp"

int main(int argc, char** argv) {
    tarvine::desktop::app::init_logging();
    return tarvine::desktop::app::exit_status(tarvine::desktop::app::run(argc, argv));
}
