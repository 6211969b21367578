#pragma once

// Runs `body` on every way out of the scope it is declared in:
//     AtExit forget{[this] { clearPasswordCache(); }};
template <typename Body>
struct AtExit {
    Body body;
    ~AtExit() { body(); }
};
template <typename Body>
AtExit(Body) -> AtExit<Body>;
