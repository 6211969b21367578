#pragma once

class QAbstractItemView;
class QWidget;

// For the start benchmark (bench/bench_start.cpp), which times the real program from its start
// to the painted table: while the environment variable SEALPAD_FIRST_PAINT_FILE names a file,
// the program appends a line to it when the main window is first painted ("window NS") and when
// the "Encrypt for:" table is first painted with rows in it ("rows NS"), NS being the time of
// CLOCK_MONOTONIC in nanoseconds once the painted window has been handed to the display. Without
// the variable nothing is watched. It changes nothing the program does.
namespace FirstPaintReport {

inline constexpr const char *variable = "SEALPAD_FIRST_PAINT_FILE";

void watch(QWidget *window, QAbstractItemView *table);

}  // namespace FirstPaintReport
