// SPDX-License-Identifier: GPL-2.0-or-later
// A command over a far link, measured where the user sits, for scripts/bench: the command runs on
// a pseudo-terminal behind the link the tests use (tests/support/far_link), with their scripted
// terminal at the far end (xterm -ti vt340, xterm or kitty). For the demo it types 5 at the
// prompt and Escape after some seconds of animation, for a player (chafa) Ctrl+C; it prints the
// frames a second that arrived after the first four round trips, the time from that key to the
// farewell (a player's last byte) and the largest gap between frames.
//   far-link EMULATOR ROUND_TRIP_MS BYTES_A_SECOND SECONDS demo|player COMMAND...
//   (BYTES_A_SECOND 0: no limit)
#include "support/far_link.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/far_terminal.h"
#include "support/pty_program.h"

using namespace zorblane::testing;

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr,
                     "usage: far-link xterm_vt340|xterm|kitty ROUND_TRIP_MS BYTES_A_SECOND "
                     "SECONDS demo|player COMMAND...\n");
        return 2;
    }
    const std::string emulator_name = argv[1];
    FarTerminalSetup setup;
    setup.emulator = emulator_name == "kitty"   ? FarEmulator::kitty
                     : emulator_name == "xterm" ? FarEmulator::xterm
                                                : FarEmulator::xterm_vt340;
    LinkShape shape;
    shape.round_trip = std::chrono::milliseconds(std::atoi(argv[2]));
    shape.bytes_per_second = std::atof(argv[3]);
    setup.animation = std::chrono::milliseconds(static_cast<long>(std::atof(argv[4]) * 1000));
    setup.script = std::string(argv[5]) == "player" ? FarScript::player : FarScript::demo;
    setup.settle = shape.round_trip + std::chrono::milliseconds(300);
    const std::vector<std::string> command(argv + 6, argv + argc);
    PtyProgram program(command, setup.columns, setup.rows,
                       {term_of(setup.emulator), setup.columns * 8, setup.rows * 16});
    FarTerminal terminal(setup);
    FarLink link(program, shape);
    const auto outcome =
        link.run(terminal, LinkClock::now() + setup.animation + std::chrono::seconds(60));
    program.wait_for_exit(std::chrono::seconds(5));
    // As the tests count them: after the first four round trips, in which a far link's rate is
    // found.
    FarArrivals arrivals = terminal.arrivals();
    arrivals.warm_up = 4 * shape.round_trip;
    const bool demo = setup.script == FarScript::demo;
    const auto ended = arrivals.end_to_farewell(setup.script);
    if (!arrivals.end_key) {
        std::fprintf(stderr, "far-link: the animation never started\n");
        return 1;
    }
    // Output still arriving at the deadline is told as such: a player whose frames wait in the
    // link's buffers can go on for minutes.
    const std::string end = outcome == FarLink::Outcome::deadline || ended.count() < 0
                                ? "more than 60 s"
                                : std::to_string(ended.count()) + " ms";
    std::printf("%.1f frames/s (%.1f pictures/s), %s to %s %s, largest gap %lld ms, %d long gaps\n",
                arrivals.frames_per_second(setup.script),
                arrivals.frames_per_second(FarScript::player), demo ? "Escape" : "Ctrl+C",
                demo ? "farewell" : "the last byte", end.c_str(),
                static_cast<long long>(arrivals.largest_gap(setup.script).count()),
                arrivals.long_gaps(setup.script));
    return 0;
}
